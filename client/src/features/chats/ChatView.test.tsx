import {
  createApp,
  doc,
  type Documents,
  getAuth,
  getDoc,
  getDocuments,
  serverTimestamp,
  signInWithEmailAndPassword,
  updateDoc,
  writeBatch,
} from "@lyravine/sdk";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kPassword = "chat-view-pass";

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let ChatView: ComponentType;
const uid: Record<string, string> = {};
let boDb: Documents;

function emailOf(name: string): string {
  return `${name}@chat-view.lyravine`;
}

function stamp(millis: number) {
  return { $timestamp: millis * 1000 };
}

// ana talks with bo, whose copy holds one message ana's lacks; cal is matched but silent; nora
// is matched but has no user record.
beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const name of ["ana", "bo", "cal", "nora"]) {
      uid[name] = operator.addUser(emailOf(name), kPassword);
      if (name !== "nora") {
        operator.setDoc(`users/${uid[name]}`, { uid: uid[name], name: name.toUpperCase() });
      }
    }
    const { ana = "", bo = "" } = uid;
    for (const other of ["bo", "cal", "nora"]) {
      for (const [holder, peer] of [
        [ana, uid[other] ?? ""],
        [uid[other] ?? "", ana],
      ]) {
        operator.setDoc(`users/${holder}/matches/${peer}`, {
          matchDate: stamp(1000),
          uid: peer,
          category: "singers",
        });
      }
    }
    const message = (id: string, sender: string, millis: number, fields: object = {}) => ({
      id,
      senderID: sender,
      message: `text ${id}`,
      timestamp: stamp(millis),
      isAudioMessage: false,
      audioURL: null,
      ...fields,
    });
    const memo = { isAudioMessage: true, audioURL: "https://memos.test/m4.m4a" };
    for (const [copy, messages] of [
      [`users/${ana}/chats/${bo}`, [message("m1", bo, 100_200), message("m2", ana, 101_000)]],
      [
        `users/${bo}/chats/${ana}`,
        [
          message("m1", bo, 100_200),
          message("m3", bo, 100_700),
          message("m4", bo, 102_000, memo),
          message("m2", ana, 101_000),
        ],
      ],
    ] as const) {
      operator.setDoc(copy, { lastMessage: "text m4", lastMessageDate: stamp(102_000) });
      for (const entry of messages) operator.setDoc(`${copy}/chat/${entry.id}`, entry);
    }
    operator.setDoc(`users/${ana}/chats/${bo}`, {
      lastMessage: "text m4",
      lastMessageDate: stamp(102_000),
      hasSeen: false,
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: ChatView } = await import("./ChatView"));
  const app = createApp({ serviceUrl: server.url });
  await signInWithEmailAndPassword(getAuth(app), emailOf("bo"), kPassword);
  boDb = getDocuments(app);
  await signInWithEmailAndPassword(backend.auth, emailOf("ana"), kPassword);
}, 60_000);

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** jsdom lays nothing out and has no scrolling; this records where the list was scrolled. */
function recordScrolls() {
  const scrollTo = vi.fn();
  Object.defineProperty(HTMLElement.prototype, "scrollTo", { value: scrollTo, configurable: true });
  return scrollTo;
}

/** The values of `isTyping` that the page writes, in the order they leave it. */
function recordTypingWrites(): boolean[] {
  const flags: boolean[] = [];
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    if (String(input).endsWith("/v1/commit") && typeof init?.body === "string") {
      const { writes } = JSON.parse(init.body) as { writes: { fields?: { isTyping?: boolean } }[] };
      for (const write of writes) {
        if (typeof write.fields?.isTyping === "boolean") flags.push(write.fields.isTyping);
      }
    }
    return original(input, init);
  });
  return flags;
}

function renderChat(other: string) {
  return render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[`/communities/chat/${other}`]}>
        <Routes>
          <Route path="/communities/chat/:id" element={<ChatView />} />
          <Route path="*" element={null} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** The shown messages, each as "own:" or "other:" and its text, "audio" for a memo. */
function shownMessages(): string[] {
  return [...document.querySelectorAll(".chat-message")].map((entry) => {
    const side = entry.classList.contains("chat-own") ? "own" : "other";
    const audio = entry.querySelector("audio");
    return `${side}:${audio ? `audio ${audio.getAttribute("src")}` : entry.textContent}`;
  });
}

async function anaRecord(other: string) {
  const { ana = "" } = uid;
  return (await getDoc(doc(backend.db, "users", ana, "chats", other))).data();
}

describe("ChatView", () => {
  it("shows both copies merged, marks the conversation read and follows what arrives", async () => {
    const scrolls = recordScrolls();
    const { ana = "", bo = "" } = uid;
    renderChat(bo);
    await screen.findByRole("heading", { name: "Chat with BO" });
    await waitFor(() =>
      expect(shownMessages()).toEqual([
        "other:text m1",
        "other:text m3",
        "own:text m2",
        "other:audio https://memos.test/m4.m4a",
      ]),
    );
    await waitFor(async () => expect(await anaRecord(bo)).toMatchObject({ hasSeen: true }));
    expect(scrolls).toHaveBeenLastCalledWith(expect.objectContaining({ behavior: "smooth" }));

    // bo types, then sends, which marks the conversation unread for ana again.
    await updateDoc(doc(boDb, "users", bo, "chats", ana), { isTyping: true });
    await screen.findByText("BO is typing...");
    const batch = writeBatch(boDb);
    const sent = { id: "m5", senderID: bo, message: "text m5", timestamp: serverTimestamp() };
    batch.set(doc(boDb, "users", bo, "chats", ana, "chat", "m5"), sent);
    batch.set(doc(boDb, "users", ana, "chats", bo, "chat", "m5"), sent);
    batch.update(doc(boDb, "users", ana, "chats", bo), { hasSeen: false });
    batch.update(doc(boDb, "users", bo, "chats", ana), { isTyping: false });
    await batch.commit();
    await screen.findByText("text m5");
    expect(screen.queryByText("BO is typing...")).toBeNull();
    await waitFor(async () => expect(await anaRecord(bo)).toMatchObject({ hasSeen: true }));
    expect(shownMessages().at(-1)).toBe("other:text m5");
  });

  it("sends the text as typed, sends nothing blank, and keeps a text the service refuses", async () => {
    recordScrolls();
    const user = userEvent.setup();
    const errors = vi.spyOn(console, "error");
    const { bo = "" } = uid;
    renderChat(bo);
    const field = await screen.findByPlaceholderText("Type your message...");
    const send = screen.getByRole("button", { name: "Send" });

    fireEvent.change(field, { target: { value: "  \n " } });
    await user.click(send);
    expect((field as HTMLTextAreaElement).value).toBe("  \n ");

    fireEvent.change(field, { target: { value: " hello bo " } });
    await user.click(send);
    await waitFor(() => expect((field as HTMLTextAreaElement).value).toBe(""));
    await waitFor(() => expect(shownMessages().at(-1)).toBe("own: hello bo "));
    expect(await anaRecord(bo)).toMatchObject({ lastMessage: " hello bo " });

    const huge = "x".repeat(2 * 1024 * 1024);
    fireEvent.change(field, { target: { value: huge } });
    await user.click(send);
    await waitFor(() =>
      expect(errors).toHaveBeenCalledWith("Error sending message:", expect.anything()),
    );
    expect((field as HTMLTextAreaElement).value).toBe(huge);
    expect(await anaRecord(bo)).toMatchObject({ lastMessage: " hello bo " });
  });

  it("raises the typing flag per keystroke and lets each one lapse after two seconds", async () => {
    recordScrolls();
    const user = userEvent.setup();
    const { bo = "" } = uid;
    renderChat(bo);
    const field = await screen.findByPlaceholderText("Type your message...");
    await user.type(field, "h");
    await waitFor(async () => expect(await anaRecord(bo)).toMatchObject({ isTyping: true }));
    await waitFor(async () => expect(await anaRecord(bo)).toMatchObject({ isTyping: false }), {
      timeout: 6000,
    });
  });

  it("drops the pending resets on leaving and takes the flag down once", async () => {
    recordScrolls();
    const user = userEvent.setup();
    const flags = recordTypingWrites();
    const { bo = "" } = uid;
    const view = renderChat(bo);
    await user.type(await screen.findByPlaceholderText("Type your message..."), "hey");
    await waitFor(() => expect(flags).toEqual([true, true, true]));
    view.unmount();
    await waitFor(() => expect(flags).toEqual([true, true, true, false]));
    // Longer than the lapse: none of the three keystrokes' own resets may still come.
    await new Promise((resolve) => setTimeout(resolve, 2500));
    expect(flags).toEqual([true, true, true, false]);
    expect(await anaRecord(bo)).toMatchObject({ isTyping: false });
  });

  it("writes no typing flag before the first message", async () => {
    recordScrolls();
    const user = userEvent.setup();
    const errors = vi.spyOn(console, "error");
    const { cal = "" } = uid;
    const view = renderChat(cal);
    await user.type(await screen.findByPlaceholderText("Type your message..."), "hi");
    view.unmount();
    // The flag writes run in order; a read after the last one's time finds nothing either way.
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await anaRecord(cal)).toBeUndefined();
    expect(errors).not.toHaveBeenCalled();
  });

  it("stays on Loading chat... when the other user has no record", async () => {
    const errors = vi.spyOn(console, "error");
    const { nora = "" } = uid;
    renderChat(nora);
    await waitFor(() => expect(errors).toHaveBeenCalledWith("Other user not found!"));
    expect(screen.getByText("Loading chat...")).toBeTruthy();
  });

  it("sends nothing and records again when there is no microphone", async () => {
    recordScrolls();
    const user = userEvent.setup();
    const errors = vi.spyOn(console, "error");
    const { bo = "" } = uid;
    renderChat(bo);
    const record = await screen.findByRole("button", { name: "🎙️ Record" });
    const before = await anaRecord(bo);
    await user.click(record);
    await waitFor(() =>
      expect(errors).toHaveBeenCalledWith("Error recording audio:", expect.anything()),
    );
    await waitFor(() => expect((record as HTMLButtonElement).disabled).toBe(false));
    expect(await anaRecord(bo)).toEqual(before);
  });
});
