import {
  collection,
  createApp,
  doc,
  type DocumentData,
  type Documents,
  getAuth,
  getDoc,
  getDocs,
  getDocuments,
  signInWithEmailAndPassword,
  signOut,
} from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../test/blobBodies";
import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as Chats from "./chats";

const kPassword = "chat-pass";
const kPeople = ["ada", "ben", "cy", "dee", "eve"] as const;
type Name = (typeof kPeople)[number];
// Matched pairs; cy is matched with nobody.
const kMatches: [Name, Name][] = [
  ["ada", "ben"],
  ["ada", "dee"],
  ["ada", "eve"],
  ["ben", "dee"],
];

let server: SeededServer;
let backend: typeof Backend;
let chats: typeof Chats;
const uid = {} as Record<Name, string>;
const own = {} as Record<Name, Documents>;

function emailOf(name: Name): string {
  return `${name}@chats.lyravine`;
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const name of kPeople) {
      uid[name] = operator.addUser(emailOf(name), kPassword);
      operator.setDoc(`users/${uid[name]}`, { uid: uid[name], name });
    }
    for (const [a, b] of kMatches) {
      for (const [holder, other] of [
        [a, b],
        [b, a],
      ] as const) {
        operator.setDoc(`users/${uid[holder]}/matches/${uid[other]}`, {
          matchDate: { $timestamp: 1_000_000 },
          uid: uid[other],
          category: "producers",
        });
      }
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  chats = await import("./chats");
  // Each participant's own connection, to read what the other one stored.
  for (const name of kPeople) {
    const app = createApp({ serviceUrl: server.url });
    await signInWithEmailAndPassword(getAuth(app), emailOf(name), kPassword);
    own[name] = getDocuments(app);
  }
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

async function signInAs(name: Name): Promise<void> {
  await signOut(backend.auth);
  await signInWithEmailAndPassword(backend.auth, emailOf(name), kPassword);
}

/** `owner`'s chat record about `other`, read by `reader`. */
async function chatRecord(reader: Name, owner: Name, other: Name) {
  return (await getDoc(doc(own[reader], "users", uid[owner], "chats", uid[other]))).data();
}

/** `owner`'s copy of the conversation with `other`, read by `reader`, by id. */
async function copy(reader: Name, owner: Name, other: Name): Promise<Map<string, DocumentData>> {
  const path = ["users", uid[owner], "chats", uid[other], "chat"] as const;
  const snapshot = await getDocs(collection(own[reader], ...path));
  return new Map(snapshot.docs.map((entry) => [entry.id, entry.data() ?? {}]));
}

/** Counts the commits the page sends; every request still reaches the server. */
function countCommits(): () => number {
  const original = globalThis.fetch;
  let commits = 0;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    if (String(input).endsWith("/v1/commit")) commits += 1;
    return original(input, init);
  });
  return () => commits;
}

describe("sendMessage", () => {
  it("stores both copies and both chat records in one commit, the text as typed", async () => {
    await signInAs("ada");
    const commits = countCommits();
    await chats.sendMessage({ me: uid.ada, other: uid.ben, text: "  hi Ben \n" });
    expect(commits()).toBe(1);

    const mine = await copy("ada", "ada", "ben");
    const theirs = await copy("ben", "ben", "ada");
    expect(mine.size).toBe(1);
    expect([...theirs.entries()]).toEqual([...mine.entries()]);
    const [[id, message]] = [...mine.entries()] as [[string, DocumentData]];
    expect(message).toMatchObject({
      id,
      senderID: uid.ada,
      message: "  hi Ben \n",
      isAudioMessage: false,
      audioURL: null,
    });
    const sender = await chatRecord("ada", "ada", "ben");
    const receiver = await chatRecord("ben", "ben", "ada");
    expect(sender).toEqual({ lastMessage: "  hi Ben \n", lastMessageDate: message["timestamp"] });
    expect(receiver).toEqual({ ...sender, hasSeen: false });
  });

  it("stores a voice memo under its text with its address", async () => {
    await signInAs("ben");
    await chats.sendMessage({ me: uid.ben, other: uid.dee, text: "", audioURL: "https://a/m" });
    const [message] = [...(await copy("dee", "dee", "ben")).values()];
    expect(message).toMatchObject({
      message: "🎙️ Voice Memo",
      isAudioMessage: true,
      audioURL: "https://a/m",
    });
    expect(await chatRecord("dee", "dee", "ben")).toMatchObject({ lastMessage: "🎙️ Voice Memo" });
  });

  it.each([
    ["a text over the document limit", "dee", "x".repeat(2 * 1024 * 1024)],
    ["a message to someone not matched", "cy", "hello"],
  ] as const)("refuses %s and stores nothing of it", async (_, other, text) => {
    await signInAs("eve");
    const before = await copy("eve", "eve", "ada");
    await expect(chats.sendMessage({ me: uid.eve, other: uid[other], text })).rejects.toThrow();
    expect((await copy("eve", "eve", other)).size).toBe(0);
    expect(await chatRecord("eve", "eve", other)).toBeUndefined();
    expect(await chatRecord(other, other, "eve")).toBeUndefined();
    expect(await copy("eve", "eve", "ada")).toEqual(before);
  });
});

describe("own flags", () => {
  it("write nothing before the first message and update the own record after it", async () => {
    await signInAs("ada");
    await chats.writeTyping(uid.ada, uid.eve, true);
    await chats.writeRecording(uid.ada, uid.eve, true);
    await chats.markSeen(uid.ada, uid.eve);
    expect(await chatRecord("ada", "ada", "eve")).toBeUndefined();

    await chats.sendMessage({ me: uid.ada, other: uid.eve, text: "first" });
    await chats.writeTyping(uid.ada, uid.eve, true);
    await chats.writeRecording(uid.ada, uid.eve, true);
    expect(await chatRecord("eve", "ada", "eve")).toMatchObject({
      isTyping: true,
      isRecording: true,
    });
    await signInAs("eve");
    await chats.markSeen(uid.eve, uid.ada);
    expect(await chatRecord("eve", "eve", "ada")).toMatchObject({ hasSeen: true });
  });
});

describe("deleting", () => {
  async function converse(): Promise<void> {
    await signInAs("dee");
    await chats.sendMessage({ me: uid.dee, other: uid.ada, text: "one" });
    await signInAs("ada");
    await chats.sendMessage({ me: uid.ada, other: uid.dee, text: "two" });
  }

  it("Delete removes only the own chat record; a new message brings back the whole history", async () => {
    await converse();
    await chats.deleteChat(uid.ada, uid.dee);
    expect(await chatRecord("ada", "ada", "dee")).toBeUndefined();
    expect((await copy("ada", "ada", "dee")).size).toBe(2);
    expect((await copy("dee", "dee", "ada")).size).toBe(2);
    expect(await chatRecord("dee", "dee", "ada")).toMatchObject({ lastMessage: "two" });

    await signInAs("dee");
    await chats.sendMessage({ me: uid.dee, other: uid.ada, text: "three" });
    expect(await chatRecord("ada", "ada", "dee")).toMatchObject({
      lastMessage: "three",
      hasSeen: false,
    });
    expect((await copy("ada", "ada", "dee")).size).toBe(3);
  });

  it("Delete All removes the own messages and record and leaves the other copy", async () => {
    await signInAs("ben");
    await chats.sendMessage({ me: uid.ben, other: uid.ada, text: "hey" });
    await signInAs("ada");
    await chats.sendMessage({ me: uid.ada, other: uid.ben, text: "yo" });
    const theirs = await copy("ben", "ben", "ada");
    await chats.deleteChatAndMessages(uid.ada, uid.ben);
    expect(await chatRecord("ada", "ada", "ben")).toBeUndefined();
    expect((await copy("ada", "ada", "ben")).size).toBe(0);
    expect(await copy("ada", "ben", "ada")).toEqual(theirs);
    expect(await chatRecord("ben", "ben", "ada")).toMatchObject({ lastMessage: "yo" });
  });
});

describe("uploadVoiceMemo", () => {
  it("names a memo after the time, takes the next millisecond when another user holds it", async () => {
    sendBlobBodiesAsBytes();
    const endedAt = Date.now();
    const memo = new Blob([new Uint8Array([1, 2, 3, 4])], { type: "audio/wav" });
    await signInAs("ben");
    const first = await chats.uploadVoiceMemo(memo, endedAt);
    await signInAs("ada");
    const second = await chats.uploadVoiceMemo(memo, endedAt);
    expect(decodeURIComponent(first)).toContain(`voiceMessages/${endedAt}.m4a`);
    expect(decodeURIComponent(second)).toContain(`voiceMessages/${endedAt + 1}.m4a`);
    const served = await fetch(second);
    expect(served.headers.get("content-type")).toBe("audio/m4a");
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3, 4]));
  });
});
