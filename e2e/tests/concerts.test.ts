import type { Browser, Page } from "playwright-core";
import { describe, expect } from "vitest";

import { routeUrl, unlock } from "../support/app";
import { test } from "../support/fixtures";

const kNearBerlin = { latitude: 52.52, longitude: 13.405 };

/**
 * A signed-out visitor's page on the explore view, in a context with `options`, with the
 * console warnings the page wrote.
 */
async function exploreAs(
  browser: Browser,
  options: Parameters<Browser["newContext"]>[0],
  visit: (page: Page, warnings: string[]) => Promise<void>,
): Promise<void> {
  const context = await browser.newContext(options);
  context.setDefaultTimeout(10000);
  try {
    const page = await context.newPage();
    const warnings: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "warning") warnings.push(message.text());
    });
    await unlock(page);
    await page.goto(routeUrl("/explore"));
    await page.getByRole("heading", { name: "Concerts near you" }).waitFor();
    await visit(page, warnings);
  } finally {
    await context.close();
  }
}

describe("concerts near you", () => {
  test("a visitor near Berlin sees concert cards and opens one", async ({ browser }) => {
    await exploreAs(
      browser,
      { geolocation: kNearBerlin, permissions: ["geolocation"] },
      async (page) => {
        const cards = page.getByRole("list", { name: "Nearby concerts" }).getByRole("link");
        await cards.first().waitFor();
        const title = (await cards.first().locator("strong").textContent()) ?? "";
        expect(title).not.toBe("");
        await cards.first().click();
        await page.waitForURL((url) => url.hash.startsWith("#/concert/"));
        await page.getByRole("heading", { name: title }).waitFor();
      },
    );
  });

  test("a visitor who refuses the position sees the controls and no cards", async ({ browser }) => {
    await exploreAs(browser, { permissions: [] }, async (page, warnings) => {
      await page.getByText("Filter by genre").waitFor();
      await page.getByRole("button", { name: "Soon" }).waitFor();
      await page.getByText("Radius: 50 km").waitFor();
      const section = page.getByRole("region", { name: "Concerts near you" });
      await section.getByRole("button", { name: "Rock" }).click();
      await section.getByRole("button", { name: "Rock", pressed: true }).waitFor();
      await expect
        .poll(() => warnings.some((text) => text.includes("Location lookup failed")))
        .toBe(true);
      expect(await page.getByRole("list", { name: "Nearby concerts" }).count()).toBe(0);
    });
  });
});
