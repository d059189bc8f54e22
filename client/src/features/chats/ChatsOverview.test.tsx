import {
  collection,
  createApp,
  doc,
  type Documents,
  getAuth,
  getDoc,
  getDocs,
  getDocuments,
  serverTimestamp,
  signInWithEmailAndPassword,
  signOut,
  updateDoc,
} from "@lyravine/sdk";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { type Operator, SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kPassword = "overview-pass";
// Eleven conversations, p01 the newest: one more than the view listens to.
const kPeers = Array.from({ length: 11 }, (_, n) => `p${String(n + 1).padStart(2, "0")}`);
// Only these sign in: to change their flags or to write to the others' records.
const kAccounts = ["me", "lonely", "p01", "p02", "p10", "p11"];
const kFlags: Record<string, Record<string, boolean>> = {
  p01: { isTyping: true, isRecording: true },
  p02: { isRecording: true },
  p10: {},
  p11: { isTyping: true },
};
// The conversations the delete tests remove, with two messages in each copy.
const kWithMessages = ["p06", "p07"];

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let ChatsOverview: ComponentType;
const uid: Record<string, string> = {};
const peerDb: Record<string, Documents> = {};

/** The uid of a person who signs in, else the name as the id of a record-only person. */
function idOf(name: string): string {
  return uid[name] ?? name;
}

function emailOf(name: string): string {
  return `${name}@overview.lyravine`;
}

function stamp(seconds: number) {
  return { $timestamp: seconds * 1_000_000 };
}

function seedConversation(operator: Operator, peer: string, place: number) {
  const me = idOf("me");
  const other = idOf(peer);
  const date = stamp(10_000 - place);
  const lastMessage = peer === "p04" ? {} : { lastMessage: `last of ${peer}` };
  operator.setDoc(`users/${me}/chats/${other}`, {
    ...lastMessage,
    lastMessageDate: date,
    hasSeen: peer !== "p03",
  });
  const flags = kFlags[peer];
  if (flags) operator.setDoc(`users/${other}/chats/${me}`, { lastMessageDate: date, ...flags });
  if (!kWithMessages.includes(peer)) return;
  for (const [id, sender] of [
    ["m1", other],
    ["m2", me],
  ]) {
    const message = { id, senderID: sender, message: id, timestamp: date };
    operator.setDoc(`users/${me}/chats/${other}/chat/${id}`, message);
    operator.setDoc(`users/${other}/chats/${me}/chat/${id}`, message);
  }
}

// Seeding runs the operator command once per record, which takes a while.
beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const name of kAccounts) uid[name] = operator.addUser(emailOf(name), kPassword);
    for (const name of [...kAccounts, ...kPeers]) {
      const id = idOf(name);
      operator.setDoc(`users/${id}`, { uid: id, name: name.toUpperCase() });
    }
    kPeers.forEach((peer, place) => seedConversation(operator, peer, place));
    seedConversation(operator, "ghost", 0);
    operator.setDoc(`users/${idOf("me")}/chats/${idOf("lonely")}`, { lastMessage: "undated" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: ChatsOverview } = await import("./ChatsOverview"));
  for (const peer of Object.keys(kFlags)) {
    const app = createApp({ serviceUrl: server.url });
    await signInWithEmailAndPassword(getAuth(app), emailOf(peer), kPassword);
    peerDb[peer] = getDocuments(app);
  }
}, 90_000);

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

function LocationProbe() {
  return <output aria-label="location">{useLocation().pathname}</output>;
}

async function renderAs(name: string) {
  await signInWithEmailAndPassword(backend.auth, emailOf(name), kPassword);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={["/communities/chats"]}>
        <Routes>
          <Route path="/communities/chats" element={<ChatsOverview />} />
          <Route path="*" element={null} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Chats" });
}

/** Each card as "NAME: status", the status marked "*" when shown as unread. */
function cards(): string[] {
  return [...document.querySelectorAll(".chats-card")].map((card) => {
    const name = card.querySelector(".chats-card-name")?.textContent ?? "";
    const status = card.querySelector(".chats-status");
    const unread = status?.classList.contains("chats-status-unread") ? "*" : "";
    return `${name}: ${status?.textContent ?? ""}${unread}`;
  });
}

function cardOf(name: string): HTMLElement {
  return screen.getByText(name).closest("li") as HTMLElement;
}

/** The other participant updates their own record, as their conversation view does. */
async function peerFlags(peer: string, flags: Record<string, boolean>) {
  await updateDoc(doc(peerDb[peer] as Documents, "users", idOf(peer), "chats", idOf("me")), flags);
}

describe("ChatsOverview", () => {
  it("lists dated conversations newest first, typing before recording before the last message", async () => {
    await renderAs("me");
    await waitFor(() =>
      expect(cards().slice(0, 5)).toEqual([
        "P01: Typing...",
        "P02: Recording...",
        "P03: last of p03*",
        "P04: ",
        "P05: last of p05",
      ]),
    );
    expect(cards().map((card) => card.split(":")[0])).toEqual(kPeers.map((p) => p.toUpperCase()));

    await peerFlags("p02", { isRecording: false, isTyping: true });
    await waitFor(() => expect(cards()[1]).toBe("P02: Typing..."));
    await peerFlags("p02", { isTyping: false });
    await waitFor(() => expect(cards()[1]).toBe("P02: last of p02"));
  });

  it("listens to the status of the ten newest conversations only", async () => {
    await renderAs("me");
    await waitFor(() => expect(cards()[0]).toBe("P01: Typing..."));
    // p11 types, but it is the eleventh.
    expect(cards()[10]).toBe("P11: last of p11");

    // A message from p11 makes it the newest; p10 falls to eleventh.
    await updateDoc(doc(peerDb["p11"] as Documents, "users", idOf("me"), "chats", idOf("p11")), {
      lastMessage: "back",
      lastMessageDate: serverTimestamp(),
      hasSeen: false,
    });
    await waitFor(() => expect(cards()[0]).toBe("P11: Typing...*"));
    expect(cards()[10]).toBe("P10: last of p10");

    // Changes arrive in commit order, so once p01's shows, p10's would have too.
    await peerFlags("p10", { isTyping: true });
    await peerFlags("p01", { isTyping: false, isRecording: false });
    await waitFor(() => expect(cards()[1]).toBe("P01: last of p01"));
    expect(cards()[10]).toBe("P10: last of p10");
  });

  it("opens a conversation by its card", async () => {
    const user = userEvent.setup();
    await renderAs("me");
    await user.click(await screen.findByText("P05"));
    expect(screen.getByRole("status", { name: "location" }).textContent).toBe(
      `/communities/chat/${idOf("p05")}`,
    );
  });

  it("says so when there is no conversation", async () => {
    await renderAs("lonely");
    await screen.findByText("No chats available.");
  });

  it("Delete asks, then removes only the own chat record", async () => {
    const user = userEvent.setup();
    const questions: string[] = [];
    const answers = [false, true];
    vi.spyOn(window, "confirm").mockImplementation((text) => {
      questions.push(String(text));
      return answers.shift() ?? false;
    });
    const notices = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await renderAs("me");
    const [me, p06] = [idOf("me"), idOf("p06")];
    await user.click(within(await findCard("P06")).getByRole("button", { name: "Delete" }));
    await user.click(within(cardOf("P06")).getByRole("button", { name: "Delete" }));
    expect(questions).toEqual([
      "Delete entire chat?\nChoose:\n- OK: Only Chat\n- Cancel: Cancel",
      "Delete entire chat?\nChoose:\n- OK: Only Chat\n- Cancel: Cancel",
    ]);
    await waitFor(() => expect(notices).toHaveBeenCalledWith("Chat deleted."));
    await waitFor(() => expect(screen.queryByText("P06")).toBeNull());
    const db = backend.db;
    expect((await getDoc(doc(db, "users", me, "chats", p06))).exists()).toBe(false);
    expect((await getDocs(collection(db, "users", me, "chats", p06, "chat"))).size).toBe(2);
    expect((await getDocs(collection(db, "users", p06, "chats", me, "chat"))).size).toBe(2);
  });

  it("Delete All removes the own messages, then the own record", async () => {
    const user = userEvent.setup();
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const notices = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await renderAs("me");
    const [me, p07] = [idOf("me"), idOf("p07")];
    await user.click(within(await findCard("P07")).getByRole("button", { name: "Delete All" }));
    expect(confirm).toHaveBeenCalledWith("Delete chat and ALL messages? This is permanent!");
    await waitFor(() => expect(notices).toHaveBeenCalledWith("Chat and all messages deleted."));
    await waitFor(() => expect(screen.queryByText("P07")).toBeNull());
    const db = backend.db;
    expect((await getDoc(doc(db, "users", me, "chats", p07))).exists()).toBe(false);
    expect((await getDocs(collection(db, "users", me, "chats", p07, "chat"))).size).toBe(0);
    expect((await getDocs(collection(db, "users", p07, "chats", me, "chat"))).size).toBe(2);
    expect(screen.getByRole("status", { name: "location" }).textContent).toBe("/communities/chats");
  });
});

async function findCard(name: string): Promise<HTMLElement> {
  await screen.findByText(name);
  return cardOf(name);
}
