import type { Locator, Page } from "playwright-core";

/** The player bar along the bottom of the window. */
export function playerBar(page: Page): Locator {
  return page.getByTestId("bottom-player");
}

/** Moves a player slider as a hand would: sets its value and fires its input event. */
export async function moveSlider(slider: Locator, seconds: number): Promise<void> {
  await slider.evaluate((element, value) => {
    const input = element as HTMLInputElement;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setValue?.call(input, String(value));
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }, seconds);
}

/** Every payload the page sent to the interaction callable, in order. */
export function interactionReports(page: Page): { type?: string; playSeconds?: number }[] {
  const reports: { type?: string; playSeconds?: number }[] = [];
  page.on("request", (request) => {
    if (!request.url().endsWith("/trackSongInteractionV3")) return;
    const body = request.postDataJSON() as { data?: { type?: string; playSeconds?: number } };
    reports.push(body.data ?? {});
  });
  return reports;
}
