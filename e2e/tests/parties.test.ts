import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { currentRoute, reachesRoute, routeUrl } from "../support/app";
import { signInToFeed } from "../support/browsing";
import { payWith } from "../support/checkout";
import { test } from "../support/fixtures";
import {
  callForParty,
  closeSides,
  lagBehind,
  openSide,
  type PartySide,
  partyTimeMs,
  readSong,
  scheduleParty,
  songPlaying,
  type SongReading,
} from "../support/parties";
import { Person } from "../support/people";

// A checkout with two cards; three people following a song through a pause.
const kTicketTestMs = 60000;
const kSyncTestMs = 150000;
const kDeclinedCard = "4000 0000 0000 0002";
const kGoodCard = "4242 4242 4242 4242";
// Loose: a start waits for the song to load and for the audio output to begin.
const kSamePositionS = 1.5;
// The clock of a guest whose computer is set wrong.
const kClockAheadMs = 5000;

function tagged(name: string): string {
  return `${name} ${crypto.randomUUID().slice(0, 6)}`;
}

/** The answer the page got from the next call of `callable`. */
async function nextAnswer(page: Page, callable: string, act: () => Promise<void>) {
  const answer = page.waitForResponse((response) => response.url().endsWith(`/${callable}`));
  await act();
  return (await answer).json() as Promise<{ error?: { status: string; message: string } }>;
}

/** Every page plays the song at the position its start implies, within the loose bound. */
async function expectAtRecordedPosition(
  sides: PartySide[],
  songId: string,
  startedAtMs: number,
): Promise<SongReading[]> {
  const readings: SongReading[] = [];
  for (const { page } of sides) readings.push(await songPlaying(page, songId));
  const lags = readings.map((reading) => lagBehind(reading, startedAtMs));
  for (const lag of lags) expect(Math.abs(lag)).toBeLessThan(kSamePositionS);
  expect(Math.max(...lags) - Math.min(...lags)).toBeLessThan(kSamePositionS);
  return readings;
}

async function playbackStarted(host: Person, partyId: string, after: number): Promise<number> {
  await expect
    .poll(async () => {
      const party = await host.read("listeningParties", partyId);
      if (party?.["playbackState"] !== "playing") return 0;
      return partyTimeMs(host, partyId, "trackStartedAt");
    })
    .toBeGreaterThan(after);
  return partyTimeMs(host, partyId, "trackStartedAt");
}

describe("listening parties", () => {
  test(
    "a declined card buys nothing; the paid ticket admits the guest to the live party",
    { timeout: kTicketTestMs },
    async ({ page }) => {
      const host = await Person.artist(tagged("Hana Host"));
      const guest = await Person.listener(tagged("Gil Guest"));
      const title = tagged("Ticket Night");
      const { partyId } = await scheduleParty(host, {
        title,
        price: 4.5,
        songCount: 1,
        songSeconds: 20,
      });
      await callForParty(host, "startListeningPartyV2", partyId);
      const logged: string[] = [];
      page.on("console", (message) => logged.push(message.text()));
      await signInToFeed(page, guest);
      await page.goto(routeUrl(`/party/${partyId}`));
      await page.getByRole("heading", { name: title }).waitFor();

      const refused = await nextAnswer(page, "joinListeningPartyV2", () =>
        page.getByRole("button", { name: "Go to Party" }).click(),
      );
      expect(refused.error).toEqual({
        status: "FAILED_PRECONDITION",
        message: "You need a ticket for this party.",
      });
      expect(currentRoute(page)).toBe(`/party/${partyId}`);
      expect(await guest.read("listeningParties", partyId, "participants", guest.uid)).toBe(
        undefined,
      );

      const opened = page.waitForEvent("popup");
      await page.getByRole("button", { name: "Buy Ticket" }).click();
      const checkout = await opened;
      await checkout.getByRole("heading", { name: `Ticket for ${title}` }).waitFor();
      expect(await checkout.evaluate(() => window.name)).toBe("StripeCheckout");
      await payWith(checkout, kDeclinedCard);
      await checkout.getByRole("alert").waitFor();
      expect(await guest.read("users", guest.uid, "purchasedParties", partyId)).toBeUndefined();

      const closed = checkout.waitForEvent("close");
      const reloaded = page.waitForEvent("load");
      await payWith(checkout, kGoodCard);
      await closed;
      await reloaded;
      expect(logged).toContain("🎉 Purchase complete");
      await page.getByRole("button", { name: "Go to Party" }).waitFor();
      expect(await page.getByRole("button", { name: "Buy Ticket" }).count()).toBe(0);
      expect(await guest.read("users", guest.uid, "purchasedParties", partyId)).toMatchObject({
        partyId,
        amountCents: 450,
      });

      await page.getByRole("button", { name: "Go to Party" }).click();
      await reachesRoute(page, `/party/${partyId}/live`);
      await page.getByText("1 listening").waitFor();
      expect(
        await guest.read("listeningParties", partyId, "participants", guest.uid),
      ).toMatchObject({ role: "fan", canSpeak: false, handRaised: false });
      expect(await guest.read("listeningParties", partyId)).toMatchObject({
        purchaseCount: 1,
        participantCount: 1,
      });
    },
  );

  test(
    "host and guests hear one position: from the start with a clock 5 s ahead, joining " +
      "mid-song, across a pause; Stop Stream sends everyone out",
    { timeout: kSyncTestMs },
    async ({ browser }) => {
      const host = await Person.artist(tagged("Sol Host"));
      const early = await Person.listener(tagged("Ava Early"));
      const late = await Person.listener(tagged("Leo Late"));
      const { partyId, trackIds } = await scheduleParty(host, {
        title: tagged("Sync Night"),
        price: 0,
        songCount: 1,
        songSeconds: 90,
      });
      const [songId = ""] = trackIds;
      await callForParty(host, "startListeningPartyV2", partyId);
      for (const guest of [early, late]) await callForParty(guest, "joinListeningPartyV2", partyId);
      const liveRoute = `/party/${partyId}/live`;
      const sides: PartySide[] = [];
      try {
        const hostSide = await openSide(browser, host, liveRoute);
        const earlySide = await openSide(browser, early, liveRoute, {
          clockAheadMs: kClockAheadMs,
        });
        sides.push(hostSide, earlySide);
        const aheadMs = (await earlySide.page.evaluate(() => Date.now())) - Date.now();
        expect(aheadMs).toBeGreaterThan(kClockAheadMs - 1000);
        await earlySide.page.getByText("2 listening").waitFor();

        // Just started: the guest ahead of time starts near 0, not 5 s in.
        await hostSide.page.getByRole("button", { name: "Start Music" }).click();
        const firstStart = await playbackStarted(host, partyId, 0);
        await expectAtRecordedPosition(sides, songId, firstStart);

        // Mid-song: the late guest starts where the others are, not at 0.
        await hostSide.page.waitForTimeout(6000);
        const lateSide = await openSide(browser, late, liveRoute);
        sides.push(lateSide);
        const [lateReading] = await expectAtRecordedPosition([lateSide], songId, firstStart);
        expect(lateReading?.position).toBeGreaterThan(5);

        // Paused: everyone stops where the pause was and stays there.
        await hostSide.page.getByRole("button", { name: "Pause" }).click();
        await expect
          .poll(async () => (await host.read("listeningParties", partyId))?.["playbackState"])
          .toBe("paused");
        const pausedPosition = ((await partyTimeMs(host, partyId, "pausedAt")) - firstStart) / 1000;
        const heldPositions: number[] = [];
        for (const { page } of sides) {
          await expect.poll(async () => (await readSong(page, songId))?.paused).toBe(true);
          const reading = await readSong(page, songId);
          expect(Math.abs((reading?.position ?? 0) - pausedPosition)).toBeLessThan(1);
          heldPositions.push(reading?.position ?? 0);
        }
        await hostSide.page.waitForTimeout(2000);
        for (const [n, { page }] of sides.entries()) {
          expect((await readSong(page, songId))?.position).toBeCloseTo(heldPositions[n] ?? 0, 2);
        }

        // Resumed: the song goes on from the pause, for everyone alike.
        await hostSide.page.getByRole("button", { name: "Resume" }).click();
        const resumedStart = await playbackStarted(host, partyId, firstStart);
        expect(resumedStart - firstStart).toBeGreaterThan(2000);
        const resumed = await expectAtRecordedPosition(sides, songId, resumedStart);
        for (const reading of resumed) {
          expect(reading.position).toBeGreaterThan(pausedPosition - 0.5);
        }

        await hostSide.page.getByRole("button", { name: "Stop Stream" }).click();
        await reachesRoute(hostSide.page, "/feed");
        expect(hostSide.dialogs.messages).toEqual([
          "Do you really want to stop the stream?",
          "Stream stopped successfully",
        ]);
        for (const guestSide of [earlySide, lateSide]) {
          await reachesRoute(guestSide.page, "/feed");
          expect(guestSide.dialogs.messages).toEqual(["Stream has ended."]);
        }
        expect(await host.read("listeningParties", partyId)).toMatchObject({
          status: "ended",
          playbackState: "idle",
          voiceEnabled: false,
        });
        expect(await host.read("listeningParties", partyId)).not.toHaveProperty("pausedAt");

        // Opening an ended party says so and leaves at once.
        await lateSide.page.goto(routeUrl(liveRoute));
        await reachesRoute(lateSide.page, "/feed");
        expect(lateSide.dialogs.messages).toEqual(["Stream has ended.", "Stream has ended."]);
      } finally {
        await closeSides(...sides);
      }
    },
  );
});
