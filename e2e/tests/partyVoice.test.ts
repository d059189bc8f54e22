import { kFakeMicrophoneArgs, launchChromium } from "@lyravine/test-support";
import type { Browser, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  callForParty,
  closeSides,
  framesFrom,
  openSide,
  type PartySide,
  scheduleParty,
  sendLoudFrames,
} from "../support/parties";
import { Person } from "../support/people";

// Two people at two computers open a party's voice and talk through the relay.
const kVoiceTestMs = 90000;
// The relay reports volumes five times a second; a speaking ring follows within a few reports.
const kHeardWithinMs = 15000;
// How long a muted guest's own frames are sent past the mute.
const kIgnoredSeconds = 2;
// 20 ms frames.
const kFramesPerSecond = 50;

let browser: Browser;

beforeAll(async () => {
  browser = await launchChromium(kFakeMicrophoneArgs);
});

afterAll(async () => {
  await browser.close();
});

function tagged(name: string): string {
  return `${name} ${crypto.randomUUID().slice(0, 6)}`;
}

/** The picture of the stage card that shows `name`: it carries the speaking ring. */
function stagePicture(page: Page, name: string): Locator {
  return page.getByTestId("stage-card").filter({ hasText: name }).getByTestId("stage-card-picture");
}

async function isLit(picture: Locator): Promise<boolean> {
  return ((await picture.getAttribute("class")) ?? "").includes("stage-card-speaking");
}

/** Whether the ring lit up at any moment of the next `ms`, looked at ten times a second. */
async function litWithin(picture: Locator, ms: number): Promise<boolean> {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (await isLit(picture)) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

describe("the party stage", () => {
  it(
    "a guest raises a hand, is let speak and heard; a mute silences them at the relay",
    async () => {
      const host = await Person.artist(tagged("Vera Voice"));
      const fan = await Person.listener(tagged("Finn Fan"));
      const { partyId } = await scheduleParty(host, {
        title: tagged("Voice Night"),
        price: 0,
        songCount: 1,
        songSeconds: 30,
      });
      await callForParty(host, "startListeningPartyV2", partyId);
      await callForParty(fan, "joinListeningPartyV2", partyId);
      const fanName = String((await fan.read("users", fan.uid))?.["name"]);
      const fanCardName = String((await fan.read("users", fan.uid))?.["username"]);
      const liveRoute = `/party/${partyId}/live`;
      const sides: PartySide[] = [];
      try {
        const hostSide = await openSide(browser, host, liveRoute);
        const fanSide = await openSide(browser, fan, liveRoute);
        sides.push(hostSide, fanSide);
        const hostPage = hostSide.page;

        await hostPage.getByRole("button", { name: "Open Voice" }).click();
        await fanSide.page.getByText("Voice active").waitFor();
        await fanSide.page.getByRole("button", { name: "Raise Hand" }).click();
        await fanSide.page.getByRole("button", { name: "Hand down" }).waitFor();

        await hostPage.getByRole("button", { name: "Moderation (1)" }).click();
        // The fan's entry moves from "Raised Hands" to "Active Speakers".
        const fanEntry = hostPage.getByRole("listitem").filter({ hasText: fanName });
        await fanEntry.getByRole("button", { name: "Let Speak" }).click();
        await fanSide.page.getByRole("button", { name: "Mute Myself" }).waitFor();
        expect(await fan.read("listeningParties", partyId, "participants", fan.uid)).toMatchObject({
          canSpeak: true,
          handRaised: false,
        });

        // Heard: the relay forwards the fake microphone and reports the fan speaking.
        const fanPicture = stagePicture(hostPage, fanCardName);
        await expect.poll(() => isLit(fanPicture), { timeout: kHeardWithinMs }).toBe(true);
        expect(await framesFrom(hostPage, fan.uid)).toBeGreaterThan(0);

        await fanEntry.getByRole("button", { name: "Mute", exact: true }).click();
        await expect
          .poll(
            async () =>
              (await fan.read("listeningParties", partyId, "participants", fan.uid))?.["canSpeak"],
          )
          .toBe(false);
        await expect.poll(() => isLit(fanPicture), { timeout: kHeardWithinMs }).toBe(false);

        // Silent at the relay: frames the muted fan's socket still sends reach nobody.
        const framesBefore = await framesFrom(hostPage, fan.uid);
        const [sent, lit] = await Promise.all([
          sendLoudFrames(fanSide.page, kIgnoredSeconds),
          litWithin(fanPicture, kIgnoredSeconds * 1000 + 1000),
        ]);
        expect(sent).toBe(kIgnoredSeconds * kFramesPerSecond);
        expect(lit).toBe(false);
        expect(await framesFrom(hostPage, fan.uid)).toBe(framesBefore);
      } finally {
        await closeSides(...sides);
      }
    },
    kVoiceTestMs,
  );
});
