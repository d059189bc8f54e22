import { chromium, type Browser, type Locator, type Page } from "playwright-core";
import { test as base } from "vitest";

const kActionTimeoutMs = 10000;

// Audio starts without a gesture: songs also start from the end of the one before.
const kChromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--autoplay-policy=no-user-gesture-required",
];

interface Fixtures {
  browser: Browser;
  /** A page in a browser context of its own: fresh session storage and no signed-in user. */
  page: Page;
}

/** The browser tests of the player: Chromium that may play audio on its own. */
export const test = base.extend<Fixtures>({
  browser: [
    // eslint-disable-next-line no-empty-pattern -- Vitest reads a fixture's needs from this pattern.
    async ({}, use) => {
      const browser = await chromium.launch({
        executablePath: "/usr/bin/chromium",
        args: kChromiumArgs,
      });
      await use(browser);
      await browser.close();
    },
    { scope: "file" },
  ],
  page: async ({ browser }, use) => {
    const context = await browser.newContext();
    context.setDefaultTimeout(kActionTimeoutMs);
    try {
      await use(await context.newPage());
    } finally {
      await context.close();
    }
  },
});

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
