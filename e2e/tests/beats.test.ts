import type { Page } from "playwright-core";
import { beforeAll, describe, expect } from "vitest";

import { routeUrl, signIn, site } from "../support/app";
import { answerDialogs, withOwnContext } from "../support/browsing";
import { payWith } from "../support/checkout";
import { test } from "../support/fixtures";
import { jpegPicture, sineWav } from "../support/media";
import { Person } from "../support/people";
import { playerBar } from "../support/player";
import { Publisher } from "../support/publishedSongs";
import type { DemoAccount } from "../support/site";

// An upload, a checkout and a request across two people.
const kLongTestMs = 90000;
const kGoodCard = "4242 4242 4242 4242";
const kRequestSent = "✅ Deine Anfrage wurde erfolgreich verschickt.";

/**
 * Signs in and waits for the feed to load: until then the sign-in view may move to the feed
 * once more and undo a navigation.
 */
async function signInSettled(page: Page, account: DemoAccount): Promise<void> {
  await signIn(page, account);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
  await page.getByText("Loading...").waitFor({ state: "hidden" });
}

async function uploadBeat(page: Page, title: string): Promise<void> {
  await page.goto(routeUrl("/upload-beat"));
  await page.getByRole("heading", { name: "Upload Beat" }).waitFor();
  await page.getByLabel("Producer Name").fill("Theo Beats");
  await page.getByLabel("Beat Title").fill(title);
  await page.getByLabel("R&B").check();
  await page.getByLabel("Hip-Hop").check();
  await page.getByPlaceholder("Add tags (#tag1 #tag2 ...)").fill("#late night");
  await page.getByLabel("Copyrights Declared").check();
  const picture = await jpegPicture(page, 320, 240);
  await page
    .getByLabel("Choose Cover")
    .setInputFiles({ name: "cover.jpg", mimeType: "image/jpeg", buffer: picture });
  await page.getByRole("button", { name: "Crop & Use" }).click();
  await page.getByText("✅ Cover ausgewählt:").waitFor();
  await page
    .getByLabel("Choose Audio")
    .setInputFiles({ name: "loop.mp3", mimeType: "audio/mpeg", buffer: sineWav(4, 8000, 1) });
  await page.getByText("Chosen: loop.mp3 ✅").waitFor();
  await page.getByRole("button", { name: "Submit" }).click();
}

let albumRoute: string;

beforeAll(async () => {
  const artist = await Publisher.signIn(site.artist);
  const song = await artist.song("Beat Break Tone", 45, 30);
  albumRoute = `/album/${await artist.album("Beat Break Album", [song])}?uid=${site.artist.uid}`;
});

function cardOf(page: Page, title: string) {
  return page.getByTestId("beat-card").filter({ hasText: `Theo Beats – ${title}` });
}

describe("beats", () => {
  test(
    "a producer uploads a beat; a listener plays and likes it, becomes Gold and requests it",
    { timeout: kLongTestMs },
    async ({ page, browser }) => {
      const producer = await Person.artist("Theo Beats");
      const listener = await Person.listener("Lena Likes");
      const title = `Night Loop ${crypto.randomUUID().slice(0, 8)}`;

      const producerDialogs = answerDialogs(page);
      await signInSettled(page, producer.account);
      await uploadBeat(page, title);
      await expect.poll(() => producerDialogs.messages).toEqual(["Upload successful!"]);
      expect(await page.getByLabel("Beat Title").inputValue()).toBe(title);

      await withOwnContext(browser, async (fan) => {
        const dialogs = answerDialogs(fan);
        await signInSettled(fan, listener.account);
        await fan.goto(routeUrl(albumRoute));
        await fan.locator("li", { hasText: "Beat Break Tone" }).click();
        const mainPlayer = playerBar(fan);
        await mainPlayer.getByRole("button", { name: "Pause" }).waitFor();
        await fan.goto(routeUrl("/communities/beats"));
        await fan.getByText("No Beats.").waitFor();
        await fan.getByRole("button", { name: "All", exact: true }).click();
        const card = cardOf(fan, title);
        await card.waitFor();
        expect(await card.count()).toBe(1);
        // In the order they were ticked.
        expect(await card.getByText("R&B, Hip-Hop").count()).toBe(1);
        // A "#" typed in front is kept in the record but not doubled on the card.
        expect(await card.getByText("#late #night").count()).toBe(1);

        // A beat pauses the main player, and Space belongs to the beat while it is current.
        await card.getByRole("button", { name: "Play" }).click();
        await card.getByRole("button", { name: "Pause" }).waitFor();
        await mainPlayer.getByRole("button", { name: "Play" }).waitFor();
        await fan.keyboard.press("Space");
        await card.getByRole("button", { name: "Play" }).waitFor();
        await fan.keyboard.press("Space");
        await card.getByRole("button", { name: "Pause" }).waitFor();
        expect(await mainPlayer.getByRole("button", { name: "Play" }).count()).toBe(1);
        await fan.keyboard.press("Space");
        await card.getByRole("button", { name: "Play" }).waitFor();

        await card.getByRole("button", { name: "Like" }).click();
        await card.getByRole("button", { name: "Unlike" }).waitFor();
        await fan.getByRole("button", { name: "Favorites" }).click();
        await cardOf(fan, title).waitFor();

        const opened = fan.waitForEvent("popup");
        await cardOf(fan, title).getByRole("button", { name: "Send Request" }).click();
        const checkout = await opened;
        await checkout.getByRole("heading", { name: "Gold membership" }).waitFor();
        const closed = checkout.waitForEvent("close");
        await payWith(checkout, kGoodCard);
        await closed;
        await expect
          .poll(() => dialogs.messages, { timeout: 15000 })
          .toEqual([
            `You have to have a Gold membership, to send a request for "${title}". It's only 5€/month. Proceed?`,
            "Theo Beats will be able to see your e-mail address to contact you. Proceed?",
            kRequestSent,
          ]);
        expect(await listener.read("users", listener.uid)).toMatchObject({ isGoldMember: true });
      });

      await page.goto(routeUrl("/communities/beats"));
      const own = cardOf(page, title);
      await own.getByRole("button", { name: "Anfragen anzeigen" }).click();
      await page.getByRole("heading", { name: `Requests for: ${title}` }).waitFor();
      expect(page.url()).toMatch(/#\/beat\/[0-9a-f-]{36}\/requests$/);
      await page.getByText("Request by: Lena Likes").waitFor();
      await page.getByText(`E-Mail: ${listener.account.email}`).waitFor();
    },
  );
});
