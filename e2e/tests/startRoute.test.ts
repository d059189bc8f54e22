import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { currentRoute, routeUrl, unlock } from "../support/app";
import { test } from "../support/fixtures";

/** Session-storage key that names the route the next start-up opens. */
const kRouteToOpen = "e2e_route_during_start";

/**
 * Opens a route at the most awkward moment of a start-up: just after the client's router has
 * begun to follow the address, before the redirect it rendered first has run. The router's
 * first listener for address changes marks that moment; the route is then opened as a typed
 * address or a clicked link would open it. Armed only for the start-up after `openDuringStart`.
 */
function openRouteDuringStart(key: string): void {
  if (window.location.protocol === "about:") return;
  const route = sessionStorage.getItem(key);
  if (route === null) return;
  sessionStorage.removeItem(key);
  const addListener = window.addEventListener.bind(window);
  let opened = false;
  window.addEventListener = ((...args: Parameters<typeof window.addEventListener>) => {
    addListener(...args);
    if (opened || args[0] !== "popstate") return;
    opened = true;
    queueMicrotask(() => {
      window.location.hash = `#${route}`;
    });
  }) as typeof window.addEventListener;
}

/** Starts the client afresh at `start` and opens `route` while it starts. */
async function openDuringStart(page: Page, start: string, route: string): Promise<void> {
  await page.evaluate(({ key, value }) => sessionStorage.setItem(key, value), {
    key: kRouteToOpen,
    value: route,
  });
  // A page of its own first, so that the client really starts again (a changed hash alone
  // would not reload it).
  await page.goto("about:blank");
  await page.goto(routeUrl(start));
}

/** The heading of the sign-in or the registration view, whichever the start-up ends on. */
async function landingHeading(page: Page): Promise<string> {
  const heading = page.getByRole("heading", { name: /^(Login|Register)$/ });
  await heading.waitFor();
  return (await heading.textContent()) ?? "";
}

describe("a route opened while the client starts", () => {
  test.for([
    ["the home redirect", "/"],
    ["the signed-in guard", "/feed"],
  ] as const)("wins over %s", async ([, start], { page }) => {
    await page.context().addInitScript(openRouteDuringStart, kRouteToOpen);
    await unlock(page);
    await openDuringStart(page, start, "/register");
    expect(await landingHeading(page)).toBe("Register");
    expect(currentRoute(page)).toBe("/register");
  });
});
