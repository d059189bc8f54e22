import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, site, unlock } from "../support/app";
import { test } from "../support/fixtures";
import type { DemoAccount } from "../support/site";

const kArtistEntries = [
  "Feed",
  "Explore",
  "Playlists",
  "Listening Parties",
  "Broadcasts",
  "Communities",
  "Profile",
  "Settings",
  "Notifications",
  "Requests",
  "Upload",
  "Tour Dates",
  "Dashboard",
];

function sidebarEntries(page: Page): Promise<string[]> {
  return page.getByRole("navigation").getByRole("link").allTextContents();
}

/** Signs in and waits until the sidebar's read of the user record has answered. */
async function signInWithSidebar(page: Page, account: DemoAccount): Promise<void> {
  const recordRead = page.waitForResponse((response) =>
    response.url().endsWith(`/v1/documents/users/${account.uid}`),
  );
  await signIn(page, account);
  await recordRead;
}

describe("sign-in", () => {
  test.for([
    ["a wrong password", site.listener.email, "wrong-password"],
    ["an unknown account", "nobody@demo.lyravine", site.listener.password],
  ] as const)("%s shows the one failure line", async ([, email, password], { page }) => {
    await unlock(page);
    await page.getByPlaceholder("E-Mail").fill(email);
    await page.getByPlaceholder("Passwort").fill(password);
    await page.getByRole("button", { name: "Login" }).click();
    await page.getByText("Login failed. Please re-check your input.").waitFor();
    expect(await page.getByPlaceholder("E-Mail").inputValue()).toBe(email);
    await page.goto(routeUrl("/feed"));
    await reachesRoute(page, "/login");
  });
});

describe("sidebar", () => {
  test.for([
    ["an artist", site.artist, kArtistEntries],
    ["a listener", site.listener, kArtistEntries.slice(0, 8)],
  ] as const)("shows %s their entries", async ([, account, entries], { page }) => {
    await signInWithSidebar(page, account);
    await expect.poll(() => sidebarEntries(page)).toEqual(entries);
  });

  test("shows a signed-out visitor Explore alone", async ({ page }) => {
    await unlock(page);
    await page.goto(routeUrl("/dashboard"));
    await page.getByRole("button", { name: "Login" }).waitFor();
    expect(await sidebarEntries(page)).toEqual(["Explore"]);
  });

  test("logs out to the explore route, signed out", async ({ page }) => {
    await signInWithSidebar(page, site.listener);
    await page.getByRole("button", { name: "Logout" }).click();
    await reachesRoute(page, "/explore");
    await page.goto(routeUrl("/"));
    await reachesRoute(page, "/login");
  });
});

describe("routes", () => {
  test.for([
    ["/", "/login"],
    ["/feed", "/login"],
    ["/welcome-artist", "/login"],
  ] as const)("signed out, %s leads to %s", async ([start, end], { page }) => {
    await unlock(page);
    await page.goto(routeUrl("/register"));
    await page.goto(routeUrl(start));
    await reachesRoute(page, end);
    await page.getByPlaceholder("Passwort").waitFor();
  });

  test.for([
    ["/", "/feed"],
    ["/login", "/feed"],
  ] as const)("signed in, %s leads to %s", async ([start, end], { page }) => {
    await signIn(page, site.listener);
    await page.goto(routeUrl("/welcome-artist"));
    await page.goto(routeUrl(start));
    await reachesRoute(page, end);
    await page.getByRole("heading", { name: "Feed" }).waitFor();
  });

  test("a signed-in session survives a reload", async ({ page }) => {
    await signIn(page, site.listener);
    await page.reload();
    await page.getByRole("heading", { name: "Feed" }).waitFor();
    await page.getByRole("button", { name: "Logout" }).waitFor();
  });
});
