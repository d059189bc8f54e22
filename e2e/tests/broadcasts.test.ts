import type { Browser, Locator, Page } from "playwright-core";
import { describe, expect } from "vitest";

import { demoAccount, routeUrl, signIn } from "../support/app";
import { test } from "../support/fixtures";
import type { DemoAccount } from "../support/site";

// Long enough for two people to sign in, post and react in turn.
const kLongTestMs = 60000;

// From the demo data: Mia supports Theo B (premium) and Nova Reyes (fan); both artists have
// broadcasts.
const theo = () => demoAccount("artist2@demo.lyravine");
const mia = () => demoAccount("mia@demo.lyravine");

/** A page of its own for `person`, signed in and showing the broadcasts. */
async function openBroadcasts(browser: Browser, person: DemoAccount): Promise<Page> {
  const context = await browser.newContext();
  context.setDefaultTimeout(10000);
  const page = await context.newPage();
  await signIn(page, person);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
  await page.goto(routeUrl("/broadcasts"));
  await page.getByRole("heading", { name: "Fan Broadcasts" }).waitFor();
  return page;
}

async function post(page: Page, text: string): Promise<void> {
  await page.getByRole("button", { name: "+ Add Broadcast" }).click();
  await page.getByPlaceholder("What's on your mind?").fill(text);
  await page.getByRole("button", { name: "Send" }).click();
  await page.getByRole("dialog").waitFor({ state: "detached" });
}

function card(page: Page, name: string): Locator {
  return page.locator(".broadcast-card").filter({ has: page.getByText(name, { exact: true }) });
}

/** The broadcast of `card` that holds `text`. */
function broadcast(authorCard: Locator, text: string): Locator {
  return authorCard.locator(".broadcast").filter({ hasText: text });
}

describe("broadcasts", () => {
  test(
    "two people post, and the artist and a supporter react to each other's reactions",
    { timeout: kLongTestMs },
    async ({ browser }) => {
      const stamp = crypto.randomUUID().slice(0, 8);
      const artistText = `New single out Friday ${stamp}!\nPre-save it now.`;
      const artistPage = await openBroadcasts(browser, theo());
      await post(artistPage, artistText);

      const fanPage = await openBroadcasts(browser, mia());
      // Mia's own card first, then the artists she supports who broadcast.
      await card(fanPage, "Nova Reyes").waitFor();
      const names = await fanPage.locator(".broadcast-card-text strong").allTextContents();
      expect(names.slice(0, 1)).toEqual(["Mia Fischer"]);
      expect(names).toContain("Theo Brandt");
      await post(fanPage, `  Counting the days ${stamp}`);

      const theoOnFan = card(fanPage, "Theo Brandt");
      await theoOnFan.getByRole("button", { name: "View Profile" }).waitFor();
      await theoOnFan.locator(".broadcast-card-head").click();
      const newest = broadcast(theoOnFan, stamp);
      await newest.waitFor();
      expect(await newest.locator(".broadcast-text").textContent()).toBe(artistText);
      await newest.getByRole("button", { name: "🔥 0" }).click();
      await newest.getByRole("button", { name: "🔥 1", pressed: true }).waitFor();

      // The artist sees the supporter's reaction on his broadcast and adds his own.
      const own = card(artistPage, "Theo Brandt");
      await own.locator(".broadcast-card-head").click();
      const ownNewest = broadcast(own, stamp);
      await ownNewest.getByRole("button", { name: "🔥 1", pressed: false }).waitFor();
      await ownNewest.getByRole("button", { name: "❤️ 0" }).click();
      await ownNewest.getByRole("button", { name: "❤️ 1", pressed: true }).waitFor();

      // Read again, the supporter sees both; her own post is stored as typed.
      await theoOnFan.locator(".broadcast-card-head").click();
      await theoOnFan.locator(".broadcast-list").waitFor({ state: "detached" });
      await theoOnFan.locator(".broadcast-card-head").click();
      await newest.getByRole("button", { name: "❤️ 1", pressed: false }).waitFor();
      await newest.getByRole("button", { name: "🔥 1", pressed: true }).waitFor();
      const miaOwn = card(fanPage, "Mia Fischer");
      await miaOwn.locator(".broadcast-card-head").click();
      expect(await broadcast(miaOwn, stamp).locator(".broadcast-text").textContent()).toBe(
        `  Counting the days ${stamp}`,
      );
    },
  );
});
