import { collection, createApp, getDocs, getDocuments, query, where } from "@lyravine/sdk";
import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, site } from "../support/app";
import { signInToFeed } from "../support/browsing";
import { payWith } from "../support/checkout";
import { test } from "../support/fixtures";
import { Person } from "../support/people";
import { CatalogueReader } from "../support/uploads";

// Long enough for a checkout with two cards and a song heard past its preview.
const kLongTestMs = 60000;
const kDeclinedCard = "4000 0000 0000 0002";
const kGoodCard = "4242 4242 4242 4242";

interface StripeMessage {
  origin: string;
  fromCheckout: boolean;
  data: { type?: string; partyId?: string };
}

async function firstSongOf(artistID: string): Promise<{ id: string; title: string }> {
  const db = getDocuments(createApp({ serviceUrl: site.baseUrl }));
  const songs = await getDocs(query(collection(db, "songs"), where("artistID", "==", artistID)));
  const [song] = songs.docs;
  if (!song) throw new Error(`the demo catalogue has no song of ${artistID}`);
  return { id: song.id, title: String(song.data()?.["title"]) };
}

/**
 * Puts a button on the page that starts a fan checkout of `artistUid` the way the profile's
 * support button does (the window opens inside the click, then the callable answers its page),
 * and keeps every window message the page receives.
 */
async function addCheckoutButton(page: Page, artistUid: string): Promise<void> {
  await page.evaluate((artist) => {
    const state = { messages: [] as unknown[], checkout: null as Window | null };
    (window as unknown as { checkoutState: typeof state }).checkoutState = state;
    addEventListener("message", (event) => {
      state.messages.push({
        origin: event.origin,
        fromCheckout: event.source === state.checkout,
        data: event.data as unknown,
      });
    });
    const button = document.createElement("button");
    button.textContent = "Start checkout";
    button.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647";
    button.addEventListener("click", () => {
      const checkout = window.open("", "_blank", "width=600,height=800");
      state.checkout = checkout;
      const key = Object.keys(localStorage).find((name) => name.startsWith("lyravine/session/"));
      const { idToken } = JSON.parse(localStorage.getItem(key ?? "") ?? "{}") as {
        idToken?: string;
      };
      void fetch("/functions/europe-west3/createCheckoutSessionV2", {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${idToken}` },
        body: JSON.stringify({ data: { artistUid: artist } }),
      })
        .then((answer) => answer.json())
        .then((answer: { result: { url: string } }) => {
          if (checkout) checkout.location.href = answer.result.url;
        });
    });
    document.body.append(button);
  }, artistUid);
}

describe("checkout", () => {
  test(
    "a declined card charges nothing, a good one makes the listener a fan who hears it all",
    { timeout: kLongTestMs },
    async ({ page }) => {
      const listener = await Person.listener("Paula Payer");
      const song = await firstSongOf(site.artist.uid);
      await signInToFeed(page, listener);
      await page.goto(routeUrl(`/song/${song.id}`));
      await page
        .getByText("20 seconds preview. Become a fan to listen to the full song.")
        .waitFor();

      await addCheckoutButton(page, site.artist.uid);
      const opened = page.waitForEvent("popup");
      await page.getByRole("button", { name: "Start checkout" }).click();
      const checkout = await opened;
      await checkout.getByRole("heading", { name: /^Become a Fan of / }).waitFor();

      await payWith(checkout, kDeclinedCard);
      await checkout.getByRole("alert").waitFor();
      expect(await checkout.getByRole("alert").textContent()).toMatch(/declined/i);
      expect(await checkout.getByLabel("Card number").inputValue()).toBe(kDeclinedCard);

      const closed = checkout.waitForEvent("close");
      await payWith(checkout, kGoodCard);
      await closed;
      const messages = await page.evaluate(
        () =>
          (window as unknown as { checkoutState: { messages: StripeMessage[] } }).checkoutState
            .messages,
      );
      expect(messages).toEqual([
        { origin: site.baseUrl, fromCheckout: true, data: { type: "STRIPE_SUCCESS" } },
      ]);

      // Supported now: the song page grants the full recording, which plays past the preview.
      await page.reload();
      await page.getByRole("heading", { name: song.title }).waitFor();
      const audio = page.locator(".song-page audio");
      await expect.poll(async () => (await audio.getAttribute("src")) ?? "").toContain("?grant=");
      await audio.evaluate((element: HTMLAudioElement) => {
        element.currentTime = 25;
      });
      const songPlayer = page.locator(".song-page-player");
      await songPlayer.getByRole("button", { name: "Play" }).click();
      await songPlayer.getByText(/^0:2[7-9] \/ \d:\d\d$/).waitFor({ timeout: 15000 });
      await songPlayer.getByRole("button", { name: "Pause" }).click();
    },
  );

  test(
    "a new artist sets up payouts from the welcome view and then opens the payout dashboard",
    { timeout: kLongTestMs },
    async ({ page }) => {
      const { account } = await CatalogueReader.newArtist("Olga Onboarding");
      await signIn(page, account);
      await page.goto(routeUrl("/welcome-artist"));
      const opened = page.waitForEvent("popup");
      await page.getByRole("button", { name: "Let's Go" }).click();
      const onboarding = await opened;
      await onboarding.getByRole("heading", { name: "Set up your payout account" }).waitFor();
      const iban = (await onboarding.locator("code").first().textContent()) ?? "";
      await onboarding.getByLabel("Full name").fill("Olga Onboarding");
      await onboarding.getByLabel("Address").fill("Musterstraße 1, 10115 Berlin");
      await onboarding.getByLabel("Bank account (IBAN)").fill(iban);
      await onboarding.getByRole("button", { name: "Save" }).click();
      await onboarding.getByRole("heading", { name: "Your payout account is ready" }).waitFor();
      await onboarding.close();
      await reachesRoute(page, "/profile");

      await page.goto(routeUrl("/artist-dashboard"));
      const tab = page.waitForEvent("popup");
      await page.getByRole("button", { name: "Open Dashboard" }).click();
      const dashboard = await tab;
      await dashboard.getByRole("heading", { name: "Payout dashboard" }).waitFor();
      expect(await dashboard.locator("#balance").textContent()).toMatch(/0[,.]00/);
    },
  );
});
