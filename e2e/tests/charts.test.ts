import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, site } from "../support/app";
import { test } from "../support/fixtures";
import { playerBar } from "../support/player";

const kMark = /^(NEW|▲ \d+|▼ \d+|-)$/;
const kBreakdown =
  /^[\d,]+ streams? · [\d,]+ saves? · [\d,]+ playlist adds? · [\d,]+ shares?( · last week [\d,]+)?$/;

/** Signs in and opens the explore view once the feed has settled. */
async function openExplore(page: Page): Promise<void> {
  await signIn(page, site.listener);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
  await page.getByText("Loading...").waitFor({ state: "hidden" });
  await page.goto(routeUrl("/explore"));
}

/** The text of every element matching `selector` inside the chart's rows, in row order. */
async function rowTexts(page: Page, selector: string): Promise<string[]> {
  return page.locator(`.chart-row ${selector}`).allTextContents();
}

describe("the weekly charts", () => {
  test("a chart card opens the chart with marks and breakdowns, and a row plays it", async ({
    page,
  }) => {
    await openExplore(page);
    await page.getByRole("heading", { name: "Weekly Charts" }).waitFor();
    const card = page.locator(".chart-card", { hasText: "Global Charts" });
    await card.locator(".chart-card-songs li").first().waitFor();
    await card.click();
    await page.waitForURL((url) => /^#\/charts\/GLOBAL\/\d{4}-W\d{2}$/.test(url.hash));
    const week = page.url().split("/").pop() ?? "";
    await reachesRoute(page, `/charts/GLOBAL/${week}`);

    await page.getByRole("heading", { name: "GLOBAL Charts" }).waitFor();
    await page.getByText(`Week ${week}`).waitFor();
    await page.locator(".chart-row").nth(1).waitFor();
    const marks = await rowTexts(page, ".chart-row-movement");
    expect(marks.every((mark) => kMark.test(mark))).toBe(true);
    // The demo data publishes the week before as well, so some songs moved or stayed.
    expect(marks.some((mark) => mark !== "NEW")).toBe(true);
    const breakdowns = await rowTexts(page, ".chart-row-breakdown");
    expect(breakdowns).toHaveLength(marks.length);
    expect(breakdowns.every((line) => kBreakdown.test(line))).toBe(true);
    expect(await page.locator(".chart-row-position").first().textContent()).toBe("#1👑");

    // The whole chart is the queue: "Next" moves on to the second row's song.
    const titles = await rowTexts(page, ".chart-row-text strong");
    await page.locator(".chart-row").first().click();
    const bar = playerBar(page);
    await bar.getByRole("button", { name: titles[0] }).waitFor();
    await bar.getByRole("button", { name: "Pause" }).waitFor();
    await bar.getByRole("button", { name: "Next" }).click();
    await bar.getByRole("button", { name: titles[1] }).waitFor();
  });
});
