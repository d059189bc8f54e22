import {
  createApp,
  doc,
  getAuth,
  getDocuments,
  setDoc,
  signInWithEmailAndPassword,
  Timestamp,
} from "@lyravine/sdk";
import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, site } from "../support/app";
import { test } from "../support/fixtures";
import type { DemoAccount } from "../support/site";
import { CatalogueReader } from "../support/uploads";

/** Sends notifications as `sender`, the way the client's senders file them. */
async function notify(sender: DemoAccount, toUID: string, tag: number, count: number, songID = "") {
  const app = createApp({ serviceUrl: site.baseUrl });
  await signInWithEmailAndPassword(getAuth(app), sender.email, sender.password);
  const db = getDocuments(app);
  await setDoc(doc(db, "users", toUID, "notifications", `${tag}`), {});
  for (let i = 0; i < count; i += 1) {
    const id = crypto.randomUUID();
    await setDoc(doc(db, "users", toUID, "notifications", `${tag}`, `${tag}`, id), {
      id,
      senderUID: sender.uid,
      date: Timestamp.now(),
      tag,
      songID,
      artistID: songID ? toUID : "",
      hasSeen: false,
    });
  }
}

function kindRow(page: Page, label: string) {
  return page.getByRole("button", { name: label });
}

describe("notifications", () => {
  test("opening a kind clears its new count in the overview", async ({ page }) => {
    const { account: recipient } = await CatalogueReader.newArtist("Nora Notified");
    const { account: sender } = await CatalogueReader.newArtist("Sam Sender");
    await notify(sender, recipient.uid, 1, 2);
    await notify(sender, recipient.uid, 2, 1, "a-song-that-is-gone");

    await signIn(page, recipient);
    await page.goto(routeUrl("/notifications"));
    const follows = kindRow(page, "Follows you.");
    await follows.locator(".notifications-new").getByText("+2").waitFor();
    expect(await follows.locator(".notifications-total").textContent()).toBe("2");

    await follows.click();
    await reachesRoute(page, "/notifications/1");
    await expect.poll(() => page.getByText("Sam Sender").count()).toBe(2);
    await page.getByRole("button", { name: "Back" }).click();
    await reachesRoute(page, "/notifications");
    await follows.locator(".notifications-total").getByText("2").waitFor();
    expect(await follows.locator(".notifications-new").count()).toBe(0);
    expect(await kindRow(page, "Added Song to Playlist.").textContent()).toContain("+1");
  });

  test("shows the default cover, served with the client, for a song that is gone", async ({
    page,
  }) => {
    const { account: recipient } = await CatalogueReader.newArtist("Cora Covered");
    const { account: sender } = await CatalogueReader.newArtist("Pia Playlist");
    await notify(sender, recipient.uid, 2, 1, "another-song-that-is-gone");

    await signIn(page, recipient);
    await page.goto(routeUrl("/notifications/2"));
    const cover = page.locator(".notification-cover");
    await page.getByText("Pia Playlist").waitFor();
    expect(await cover.getAttribute("src")).toBe("/default-cover.jpg");
    await expect
      .poll(() => cover.evaluate((image: HTMLImageElement) => image.naturalWidth))
      .toBeGreaterThan(0);
  });
});
