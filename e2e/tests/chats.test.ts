import { doc, setDoc, Timestamp } from "@lyravine/sdk";
import { kFakeMicrophoneArgs, launchChromium } from "@lyravine/test-support";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { reachesRoute, routeUrl, signIn } from "../support/app";
import { answerDialogs, type Dialogs } from "../support/browsing";
import { Person } from "../support/people";

// Two people at two computers talk; a memo needs minutes of waiting on slow machines.
const kLongTestMs = 90000;
const kActionTimeoutMs = 10000;

let browser: Browser;

beforeAll(async () => {
  browser = await launchChromium(kFakeMicrophoneArgs);
});

afterAll(async () => {
  await browser.close();
});

interface Side {
  person: Person;
  page: Page;
  dialogs: Dialogs;
}

/** Each person likes the other in one category and records the match, as swiping leaves it. */
async function match(a: Person, b: Person): Promise<void> {
  for (const [from, to] of [
    [a, b],
    [b, a],
  ] as const) {
    await setDoc(doc(from.db, "communities", "singers", "users", from.uid, "swipes", to.uid), {
      liked: true,
    });
  }
  for (const [holder, other] of [
    [a, b],
    [b, a],
  ] as const) {
    await setDoc(doc(a.db, "users", holder.uid, "matches", other.uid), {
      matchDate: Timestamp.now(),
      uid: other.uid,
      category: "singers",
    });
  }
}

async function openSide(person: Person): Promise<Side> {
  const context = await browser.newContext();
  context.setDefaultTimeout(kActionTimeoutMs);
  const page = await context.newPage();
  const dialogs = answerDialogs(page);
  await signIn(page, person.account);
  return { person, page, dialogs };
}

async function pair(): Promise<[Side, Side]> {
  const tag = crypto.randomUUID().slice(0, 6);
  const ana = await Person.listener(`Ana ${tag}`);
  const ben = await Person.listener(`Ben ${tag}`);
  await match(ana, ben);
  return [await openSide(ana), await openSide(ben)];
}

async function closeSides(...sides: Side[]): Promise<void> {
  for (const side of sides) await side.page.context().close();
}

async function openConversation(side: Side, other: Side, otherName: string): Promise<void> {
  await side.page.goto(routeUrl(`/communities/chat/${other.person.uid}`));
  await side.page.getByRole("heading", { name: `Chat with ${otherName}` }).waitFor();
}

async function send({ page }: Side, text: string): Promise<void> {
  await page.getByPlaceholder("Type your message...").fill(text);
  await page.getByRole("button", { name: "Send" }).click();
  await page.locator(".chat-own", { hasText: text }).waitFor();
}

function card(page: Page, name: string) {
  return page.locator(".chats-card", { hasText: name });
}

/** The shown messages' texts, oldest first. */
function shownTexts(page: Page): Promise<string[]> {
  return page.locator(".chat-message").allTextContents();
}

async function nameOf(side: Side): Promise<string> {
  return String((await side.person.read("users", side.person.uid))?.["name"]);
}

describe("chats", () => {
  it(
    "shows the other's typing, marks a new message unread and clears the mark on opening",
    async () => {
      const [ana, ben] = await pair();
      const [anaName, benName] = [await nameOf(ana), await nameOf(ben)];
      await openConversation(ana, ben, benName);
      await ben.page.goto(routeUrl("/communities/chats"));
      await ben.page.getByText("No chats available.").waitFor();

      await send(ana, "Hello Ben");
      const unread = card(ben.page, anaName).locator(".chats-status-unread");
      await unread.getByText("Hello Ben").waitFor();

      await card(ben.page, anaName).click();
      await reachesRoute(ben.page, `/communities/chat/${ana.person.uid}`);
      await ben.page.getByText("Hello Ben").waitFor();
      await expect
        .poll(
          async () =>
            (await ben.person.read("users", ben.person.uid, "chats", ana.person.uid))?.["hasSeen"],
        )
        .toBe(true);

      await ben.page.getByPlaceholder("Type your message...").pressSequentially("Hi A");
      await ana.page.getByText(`${benName} is typing...`).waitFor();
      await ben.page.getByRole("button", { name: "Send" }).click();
      await ana.page.locator(".chat-message:not(.chat-own)", { hasText: "Hi A" }).waitFor();
      await ana.page.getByText(`${benName} is typing...`).waitFor({ state: "hidden" });

      await ben.page.getByRole("button", { name: "Back" }).click();
      await reachesRoute(ben.page, "/communities/chats");
      await card(ben.page, anaName).locator(".chats-status", { hasText: "Hi A" }).waitFor();
      expect(await card(ben.page, anaName).locator(".chats-status-unread").count()).toBe(0);
      await closeSides(ana, ben);
    },
    kLongTestMs,
  );

  it(
    "sends a five-second memo from the microphone that the other side plays",
    async () => {
      const [ana, ben] = await pair();
      const [anaName, benName] = [await nameOf(ana), await nameOf(ben)];
      await openConversation(ana, ben, benName);
      // The recording flag lives on the chat record, which the first message makes.
      await send(ana, "listen");
      await openConversation(ben, ana, anaName);

      const record = ana.page.getByRole("button", { name: "🎙️ Record" });
      await record.click();
      await expect.poll(() => record.isDisabled()).toBe(true);
      await expect
        .poll(
          async () =>
            (await ana.person.read("users", ana.person.uid, "chats", ben.person.uid))?.[
              "isRecording"
            ],
        )
        .toBe(true);
      const memo = ben.page.locator(".chat-message audio");
      await memo.waitFor({ timeout: 30000 });
      await expect.poll(() => record.isDisabled()).toBe(false);
      expect(await ben.page.locator(".chat-message").last().locator("audio").count()).toBe(1);

      const played = await memo.evaluate(async (audio: HTMLAudioElement) => {
        await new Promise((resolve) => {
          audio.onended = resolve;
          void audio.play();
        });
        return { duration: audio.duration, position: audio.currentTime };
      });
      expect(played.duration).toBeGreaterThan(4.8);
      expect(played.duration).toBeLessThan(5.2);
      expect(played.position).toBeGreaterThan(4.8);
      expect(await ana.person.read("users", ana.person.uid, "chats", ben.person.uid)).toMatchObject(
        { lastMessage: "🎙️ Voice Memo", isRecording: false },
      );
      await closeSides(ana, ben);
    },
    kLongTestMs,
  );

  it(
    "Delete hides the conversation until the next message; Delete All keeps the other's copy",
    async () => {
      const [ana, ben] = await pair();
      const [anaName, benName] = [await nameOf(ana), await nameOf(ben)];
      await openConversation(ana, ben, benName);
      await send(ana, "one");
      await openConversation(ben, ana, anaName);
      await send(ben, "two");

      await ana.page.goto(routeUrl("/communities/chats"));
      await card(ana.page, benName).getByRole("button", { name: "Delete", exact: true }).click();
      await card(ana.page, benName).waitFor({ state: "detached" });
      // The card may leave before the notice comes.
      await expect
        .poll(() => ana.dialogs.messages)
        .toEqual([
          "Delete entire chat?\nChoose:\n- OK: Only Chat\n- Cancel: Cancel",
          "Chat deleted.",
        ]);

      await send(ben, "three");
      await card(ana.page, benName).getByText("three").waitFor();
      await card(ana.page, benName).click();
      await expect.poll(() => shownTexts(ana.page)).toEqual(["one", "two", "three"]);

      await ana.page.getByRole("button", { name: "Back" }).click();
      await card(ana.page, benName).getByRole("button", { name: "Delete All" }).click();
      await card(ana.page, benName).waitFor({ state: "detached" });
      await expect
        .poll(() => ana.dialogs.messages.slice(2))
        .toEqual([
          "Delete chat and ALL messages? This is permanent!",
          "Chat and all messages deleted.",
        ]);
      expect(
        await ana.person.list("users", ana.person.uid, "chats", ben.person.uid, "chat"),
      ).toEqual([]);

      await openConversation(ana, ben, benName);
      await expect.poll(() => shownTexts(ana.page)).toEqual(["one", "two", "three"]);
      await closeSides(ana, ben);
    },
    kLongTestMs,
  );
});
