import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { routeUrl, signIn, site, unlock } from "../support/app";
import { test } from "../support/fixtures";

const kGrantKeys = ["access_granted", "access_expires"];

function storedGrant(page: Page) {
  return page.evaluate((keys) => keys.map((key) => sessionStorage.getItem(key)), kGrantKeys);
}

describe("access gate", () => {
  test("a wrong password keeps the gate locked and the entry in place", async ({ page }) => {
    await page.goto(`${site.baseUrl}/`);
    const field = page.getByPlaceholder("Enter Password");
    await field.fill("Lyra2025");
    await page.getByRole("button", { name: "Unlock" }).click();
    await page.getByText("❌ Wrong Password").waitFor();
    expect(await field.inputValue()).toBe("Lyra2025");
    expect(await storedGrant(page)).toEqual([null, null]);
  });

  test("the right password opens the client for 15 minutes, across reloads", async ({ page }) => {
    const before = Date.now();
    await unlock(page);
    const [granted, expires] = await storedGrant(page);
    expect(granted).toBe("true");
    expect(Number(expires) - before).toBeGreaterThanOrEqual(15 * 60 * 1000);
    expect(Number(expires) - Date.now()).toBeLessThanOrEqual(15 * 60 * 1000);

    await page.reload();
    await page.getByPlaceholder("Passwort").waitFor();
    expect(await page.getByText("Password protected").count()).toBe(0);
  });

  test("a new browser context starts locked", async ({ browser, page }) => {
    await unlock(page);
    const other = await browser.newContext();
    try {
      const otherPage = await other.newPage();
      await otherPage.goto(routeUrl("/login"));
      await otherPage.getByRole("heading", { name: "Password protected" }).waitFor();
    } finally {
      await other.close();
    }
  });

  test("a grant that has run out locks at start and is removed", async ({ page }) => {
    await page.context().addInitScript(() => {
      sessionStorage.setItem("access_granted", "true");
      sessionStorage.setItem("access_expires", String(Date.now() - 1000));
    });
    await page.goto(`${site.baseUrl}/`);
    await page.getByRole("heading", { name: "Password protected" }).waitFor();
    await expect.poll(() => storedGrant(page)).toEqual([null, null]);
  });

  test("the countdown runs in the frame and locks the gate when it ends", async ({ page }) => {
    await page.clock.install();
    await signIn(page, site.listener);
    const countdown = page.getByText(/^-\d+:\d\d$/);
    expect(await countdown.textContent()).toMatch(/^-14:[0-5]\d$/);

    await page.clock.fastForward("10:00");
    await expect.poll(() => countdown.textContent()).toMatch(/^-4:[0-5]\d$/);

    await page.clock.fastForward("05:00");
    await page.getByRole("heading", { name: "Password protected" }).waitFor();
    expect(await storedGrant(page)).toEqual([null, null]);
  });
});
