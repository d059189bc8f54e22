import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { demoAccount, routeUrl } from "../support/app";
import { signInToFeed } from "../support/browsing";
import { payWith } from "../support/checkout";
import { test } from "../support/fixtures";
import { Person } from "../support/people";
import { moveSlider, playerBar } from "../support/player";

// Long enough for a checkout, two page loads and a song heard past its preview.
const kLongTestMs = 90000;
// Where playback is started: past the 20 seconds a listener who is no fan may hear.
const kPastThePreview = 25;

const kBecomeFan = "Become a Fan for 1€";
const kNovaEmail = "artist1@demo.lyravine";

/** Whether the listener's support record of the artist exists on the service. */
async function supportRecordExists(listener: Person, artistUid: string): Promise<boolean> {
  return (await listener.read("users", listener.uid, "fan_of", artistUid)) !== undefined;
}

/**
 * Signs in and opens the artist's profile once the feed has loaded: the sign-in view may still
 * be moving to the feed a second time until then.
 */
async function openProfile(page: Page, listener: Person, artistUid: string): Promise<void> {
  await signInToFeed(page, listener);
  await page.getByText("Loading...").waitFor({ state: "hidden" });
  await page.goto(routeUrl(`/user/${artistUid}`));
  await page.getByRole("heading", { name: "Top Tracks" }).waitFor();
}

describe("support from the artist profile", () => {
  test(
    "a listener pays to become a fan, hears a song in full, and cancels back to the offer",
    { timeout: kLongTestMs },
    async ({ page, alerts }) => {
      const nova = demoAccount(kNovaEmail);
      const listener = await Person.listener("Frida Fan");
      await openProfile(page, listener, nova.uid);
      const header = page.locator(".artist-header");

      const opened = page.waitForEvent("popup");
      await header.getByRole("button", { name: kBecomeFan }).click();
      const checkout = await opened;
      expect(alerts).toEqual(["Do you want to become a Fan of Nova Reyes? It costs 1€/month."]);
      await checkout.getByRole("heading", { name: /^Become a Fan of / }).waitFor();

      // Once the paid checkout closes its window, the profile reloads with the new support.
      const closed = checkout.waitForEvent("close");
      const reloaded = page.waitForEvent("load");
      await payWith(checkout, "4242 4242 4242 4242");
      await closed;
      await reloaded;
      await header.getByRole("button", { name: "Cancel Membership" }).waitFor();
      await header.getByRole("button", { name: "Upgrade to Premium" }).waitFor();
      expect(await header.getByRole("button", { name: kBecomeFan }).count()).toBe(0);
      expect(await supportRecordExists(listener, nova.uid)).toBe(true);

      // A fan's seek past the preview's end holds, and the song plays on beyond it.
      await page.locator(".artist-track:not(.artist-track-locked)").first().click();
      const bar = playerBar(page);
      await bar.getByRole("button", { name: "Pause" }).waitFor();
      await moveSlider(bar.getByRole("slider"), kPastThePreview);
      await bar.locator(".player-title").click();
      const bubble = page.getByTestId("player-bubble");
      await bubble.getByText(/^0:2[7-9] \/ \d:\d\d$/).waitFor({ timeout: 15000 });
      await bubble.getByRole("button", { name: "Pause" }).click();

      await header.getByRole("button", { name: "Cancel Membership" }).click();
      await header.getByRole("button", { name: kBecomeFan }).waitFor();
      expect(alerts.at(-1)).toBe(
        "Don't you want to be a fan anymore?\nThe payment is being stopped.",
      );
      expect(await header.getByRole("button", { name: "Upgrade to Premium" }).count()).toBe(0);
      expect(await supportRecordExists(listener, nova.uid)).toBe(false);

      // The service forgot the support too: a fresh load offers it again.
      await page.reload();
      await page.getByRole("heading", { name: "Top Tracks" }).waitFor();
      await header.getByRole("button", { name: kBecomeFan }).waitFor();
      expect(await header.getByRole("button", { name: "Cancel Membership" }).count()).toBe(0);
    },
  );
});
