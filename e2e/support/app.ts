import type { Page } from "playwright-core";
import { inject } from "vitest";

import { type DemoAccount, kGatePassword } from "./site";

export const site = inject("site");

/** The demo account with this e-mail address. */
export function demoAccount(email: string): DemoAccount {
  const account = site.people.find((person) => person.email === email);
  if (!account) throw new Error(`the demo data has no account ${email}`);
  return account;
}

/** The page address of a client route, e.g. "/feed" → "http://127.0.0.1:port/#/feed". */
export function routeUrl(route: string): string {
  return `${site.baseUrl}/#${route}`;
}

/** The client route the page shows, e.g. "/feed". */
export function currentRoute(page: Page): string {
  return new URL(page.url()).hash.replace(/^#/, "");
}

/** Resolves once the page shows `route` (a full match). */
export async function reachesRoute(page: Page, route: string): Promise<void> {
  await page.waitForURL((url) => url.hash === `#${route}`);
}

/** Opens the client and passes the access gate; the client then shows the sign-in view. */
export async function unlock(page: Page): Promise<void> {
  await page.goto(`${site.baseUrl}/`);
  await page.getByPlaceholder("Enter Password").fill(kGatePassword);
  await page.getByRole("button", { name: "Unlock" }).click();
  await reachesRoute(page, "/login");
}

/** Passes the gate and signs in through the sign-in view; ends on the feed. */
export async function signIn(page: Page, account: Pick<DemoAccount, "email" | "password">) {
  await unlock(page);
  await page.getByPlaceholder("E-Mail").fill(account.email);
  await page.getByPlaceholder("Passwort").fill(account.password);
  await page.getByRole("button", { name: "Login" }).click();
  await reachesRoute(page, "/feed");
}
