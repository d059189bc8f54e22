import type { Page } from "playwright-core";
import { beforeAll, describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, site } from "../support/app";
import { test } from "../support/fixtures";
import { interactionReports, moveSlider, playerBar } from "../support/player";
import { Publisher } from "../support/publishedSongs";
import type { DemoAccount } from "../support/site";

// Long enough to hear a song on past the 30-second stream window.
const kLongTestMs = 60000;
// How long a refused resume is watched for audio that should not move.
const kStillMs = 1500;

let albumRoute: string;
let longToneID: string;

beforeAll(async () => {
  const artist = await Publisher.signIn(site.artist);
  // Its preview runs past the limit, so that a listener who is no fan meets the player's own
  // stop at 0:20: the service opens the full recording to supporters only.
  longToneID = await artist.song("Long Tone", 45, 30);
  const secondTone = await artist.song("Second Tone", 45, 20);
  const albumID = await artist.album("Tone Album", [longToneID, secondTone]);
  albumRoute = `/album/${albumID}?uid=${site.artist.uid}`;
});

/**
 * Signs in and opens `route` once the feed has loaded: the sign-in view may still be moving to
 * the feed a second time until then.
 */
async function openSignedIn(page: Page, account: DemoAccount, route: string): Promise<void> {
  await signIn(page, account);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
  await page.getByText("Loading...").waitFor({ state: "hidden" });
  await page.goto(routeUrl(route));
}

/** Signs in, opens the album and plays "Long Tone" with the album as the queue. */
async function playLongTone(page: Page, account: DemoAccount): Promise<void> {
  await openSignedIn(page, account, albumRoute);
  await page.locator("li", { hasText: "Long Tone" }).click();
  await playerBar(page).getByRole("button", { name: "Pause" }).waitFor();
}

/** Opens the floating player from the bar's title. */
async function expand(page: Page, title: string) {
  await playerBar(page).getByRole("button", { name: title }).click();
  const bubble = page.getByTestId("player-bubble");
  await bubble.waitFor();
  return bubble;
}

describe("the player", () => {
  test(
    "stops a listener who is no fan at 0:20 and refuses to go on",
    { timeout: kLongTestMs },
    async ({ page }) => {
      await playLongTone(page, site.listener);
      await moveSlider(playerBar(page).getByRole("slider"), 15);
      const bubble = await expand(page, "Long Tone");

      await bubble.getByText("0:20 / 0:20").waitFor();
      await bubble.getByRole("button", { name: "Play" }).click();
      await page.waitForTimeout(kStillMs);
      expect(await bubble.locator(".player-time").textContent()).toBe("0:20 / 0:20");
      await bubble.getByRole("button", { name: "Play" }).waitFor();

      // Dragging far ahead lands at the limit; back at 0:17 it plays up to 0:20 again.
      await moveSlider(bubble.getByRole("slider"), 120);
      expect(await bubble.locator(".player-time").textContent()).toBe("0:20 / 0:20");
      await moveSlider(bubble.getByRole("slider"), 17);
      await bubble.getByRole("button", { name: "Play" }).click();
      await bubble.getByRole("button", { name: "Pause" }).waitFor();
      await bubble.getByRole("button", { name: "Play" }).waitFor({ timeout: 15000 });
      expect(await bubble.locator(".player-time").textContent()).toBe("0:20 / 0:20");
    },
  );

  test(
    "plays the whole song to its artist and reports one stream after 30 seconds",
    { timeout: kLongTestMs },
    async ({ page }) => {
      const reports = interactionReports(page);
      await playLongTone(page, site.artist);
      const bubble = await expand(page, "Long Tone");
      await bubble.getByText(/\/ 0:45$/).waitFor();

      await moveSlider(bubble.getByRole("slider"), 27);
      await bubble.getByText(/^0:3[6-9] \/ 0:45$/).waitFor({ timeout: 20000 });

      const streams = reports.filter((report) => report.type === "stream");
      expect(streams).toHaveLength(1);
      expect(streams[0]?.playSeconds).toBeGreaterThanOrEqual(30);
      expect(streams[0]?.playSeconds).toBeLessThan(35);
    },
  );

  test("answers Space and the arrow keys, but not while a field has the focus", async ({
    page,
  }) => {
    await playLongTone(page, site.artist);
    const bar = playerBar(page);

    await page.keyboard.press("ArrowRight");
    await bar.getByRole("button", { name: "Second Tone" }).waitFor();
    await page.keyboard.press("ArrowLeft");
    await bar.getByRole("button", { name: "Long Tone" }).waitFor();
    await bar.getByRole("button", { name: "Pause" }).waitFor();
    await page.keyboard.press("Space");
    await bar.getByRole("button", { name: "Play" }).waitFor();
    await page.keyboard.press("Space");
    await bar.getByRole("button", { name: "Pause" }).waitFor();

    // The slider keeps its keys: no skip, no pause.
    await bar.getByRole("slider").focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Space");
    // A text field types the blank.
    await page.evaluate(() => {
      const field = document.createElement("input");
      field.setAttribute("aria-label", "Scratch field");
      document.body.append(field);
    });
    const field = page.getByRole("textbox", { name: "Scratch field" });
    await field.focus();
    await page.keyboard.press("Space");
    await page.keyboard.press("ArrowRight");

    expect(await field.inputValue()).toBe(" ");
    expect(await bar.getByRole("button", { name: "Long Tone" }).count()).toBe(1);
    expect(await bar.getByRole("button", { name: "Pause" }).count()).toBe(1);
  });

  test("keeps a dragged player where it was dropped until it is reopened", async ({ page }) => {
    await playLongTone(page, site.artist);
    let bubble = await expand(page, "Long Tone");
    const corner = await bubble.boundingBox();
    if (!corner) throw new Error("the floating player has no box");

    const grip = { x: corner.x + corner.width / 2, y: corner.y + 5 };
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    await page.mouse.move(grip.x - 200, grip.y - 50, { steps: 5 });
    await page.mouse.up();
    await page.mouse.move(grip.x - 400, grip.y - 100);
    const dropped = await bubble.boundingBox();
    expect([dropped?.x, dropped?.y]).toEqual([corner.x - 200, corner.y - 50]);

    await bubble.getByRole("button", { name: "Close" }).click();
    bubble = await expand(page, "Long Tone");
    expect(await bubble.boundingBox()).toEqual(corner);

    // The artist's own name leads to the own profile.
    await bubble.getByRole("button", { name: "Nova Reyes" }).click();
    await reachesRoute(page, "/profile");
  });
});

describe("the song page", () => {
  test(
    "plays a listener who is no fan 20 seconds and no more",
    { timeout: kLongTestMs },
    async ({ page }) => {
      await openSignedIn(page, site.listener, `/song/${longToneID}`);
      await page
        .getByText("20 seconds preview. Become a fan to listen to the full song.")
        .waitFor();
      const songPlayer = page.locator(".song-page-player");
      await songPlayer.getByText("0:00 / 0:20").waitFor();

      await songPlayer.getByRole("button", { name: "Play" }).click();
      await songPlayer.getByRole("button", { name: "Pause" }).waitFor();
      await songPlayer.getByText("0:20 / 0:20").waitFor({ timeout: 25000 });
      await songPlayer.getByRole("button", { name: "Play" }).click();
      await page.waitForTimeout(kStillMs);
      expect(await songPlayer.locator(".song-page-time").textContent()).toBe("0:20 / 0:20");
      await songPlayer.getByRole("button", { name: "Play" }).waitFor();
    },
  );
});
