import {
  createApp,
  doc,
  getAuth,
  getDoc,
  getDocuments,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kPassword = "playlists-pass";
const kMe = "me@playlists.test";
const kAnn = "ann@playlists.test";

const kListed = ["Mine", "Ours shared", "Wipe", "Anns"];

let server: SeededServer;
let me = "";
let ann = "";
let Playlists: ComponentType;
let auth: typeof AuthContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    me = operator.addUser(kMe, kPassword);
    ann = operator.addUser(kAnn, kPassword);
    operator.setDoc(`users/${me}`, { uid: me, name: "Me" });
    operator.setDoc(`users/${ann}`, { uid: ann, name: "Ann" });
    for (const n of [1, 2, 3, 4, 5])
      operator.setDoc(`songs/s${n}`, { title: `S${n}`, coverURL: `c${n}` });
    const own = (id: string, fields: object) => {
      operator.setDoc(`users/${me}/playlists/${id}`, { id, owner: me, isShared: false, ...fields });
    };
    own("p-mine", { name: "Mine", songs: ["s1", "gone", "s2", "s3", "s4"] });
    operator.setDoc("playlists/p-mine", {
      id: "p-mine",
      ownerUID: me,
      members: [me],
      name: "Mine",
    });
    // An own playlist shared with Ann: listed once, as its top-level copy, in its own place.
    own("p-ours", { name: "Ours", songs: ["s5"] });
    operator.setDoc("playlists/p-ours", {
      id: "p-ours",
      ownerUID: me,
      members: [me, ann],
      isShared: true,
      name: "Ours shared",
      songs: ["s5", "s1"],
    });
    own("p-wipe", { name: "Wipe" });
    operator.setDoc("playlists/p-wipe", {
      id: "p-wipe",
      ownerUID: me,
      members: [me],
      name: "Wipe",
    });
    for (const n of [1, 2]) operator.setDoc(`users/${me}/playlists/p-wipe/songs/x${n}`, { n });
    operator.setDoc(`users/${ann}/playlists/p-anns`, { id: "p-anns", owner: ann, name: "Anns" });
    operator.setDoc("playlists/p-anns", {
      id: "p-anns",
      ownerUID: ann,
      members: [ann, me],
      isShared: true,
      name: "Anns",
      songs: [],
    });
    operator.setDoc(`users/${ann}/playlists/p-join`, { id: "p-join", owner: ann, name: "Door" });
    operator.setDoc("playlists/p-join", {
      id: "p-join",
      ownerUID: ann,
      members: [ann],
      isShared: true,
      name: "Door",
    });
    operator.setDoc("playlists/p-broken", { id: "p-broken", members: [], name: "Broken" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  const backend: typeof Backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: Playlists } = await import("./Playlists"));
  await signInWithEmailAndPassword(backend.auth, kMe, kPassword);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderPlaylists() {
  render(
    <auth.AuthProvider>
      <MemoryRouter>
        <Playlists />
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** The shown rows by name, once the list has been read. */
async function shownNames(): Promise<string[]> {
  await screen.findByRole("list");
  return screen.getAllByRole("link").map((link) => link.textContent ?? "");
}

function rowOf(name: string): HTMLElement {
  return screen.getByRole("link", { name }).closest("li") as HTMLElement;
}

/** A second session of Ann's, to look at the records as she would. */
async function annsDocuments() {
  const app = createApp({ serviceUrl: server.url });
  await signInWithEmailAndPassword(getAuth(app), kAnn, kPassword);
  return getDocuments(app);
}

describe("Playlists", () => {
  it("lists own playlists first, an own shared one once as its top-level copy", async () => {
    renderPlaylists();
    expect(await shownNames()).toEqual(kListed);
    const covers = (name: string) =>
      [...within(rowOf(name)).getByTestId("playlist-collage").querySelectorAll("img")].map((img) =>
        img.getAttribute("src"),
      );
    // The first four ids, leaving out a song that no longer exists.
    expect(covers("Mine")).toEqual(["c1", "c2", "c3"]);
    expect(covers("Ours shared")).toEqual(["c5", "c1"]);
    expect(within(rowOf("Ours shared")).getByLabelText("Shared Playlist")).toBeTruthy();
    expect(within(rowOf("Anns")).getByLabelText("Leave Playlist")).toBeTruthy();
    expect(within(rowOf("Mine")).getByLabelText("Delete Playlist")).toBeTruthy();
  });

  it.each([
    ["a blank code", "   ", null],
    ["a code holding a slash", "p-mine/x", "❌ This playlist does not exist."],
    ["a code naming nothing", "nothing-here", "❌ This playlist does not exist."],
    ["a playlist without owner", "p-broken", "❌ Invalid playlist structure."],
  ])("joining with %s changes nothing", async (_, code, answer) => {
    renderPlaylists();
    await shownNames();
    vi.spyOn(window, "prompt").mockReturnValue(code);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await userEvent.click(screen.getByRole("button", { name: "Join Playlist" }));
    if (answer === null) expect(alert).not.toHaveBeenCalled();
    else await vi.waitFor(() => expect(alert).toHaveBeenCalledWith(answer));
    expect(await shownNames()).toEqual(kListed);
  });

  it("joins by a trimmed code into both copies and lists the playlist", async () => {
    renderPlaylists();
    await shownNames();
    vi.spyOn(window, "prompt").mockReturnValue("  p-join ");
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await userEvent.click(screen.getByRole("button", { name: "Join Playlist" }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("✅ You have joined the playlist."));
    await vi.waitFor(async () => expect(await shownNames()).toContain("Door"));
    const db = await annsDocuments();
    expect((await getDoc(doc(db, "playlists", "p-join"))).data()?.["members"]).toEqual([ann, me]);
    const ownerCopy = await getDoc(doc(db, "users", ann, "playlists", "p-join"));
    expect(ownerCopy.data()?.["members"]).toEqual([me]);
  });

  it("writes the code to the clipboard inside the click, then marks the playlist shared", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    renderPlaylists();
    await shownNames();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    fireEvent.click(within(rowOf("Mine")).getByLabelText("Copy Playlist ID"));
    expect(writeText).toHaveBeenCalledWith("p-mine");
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith("📋 Playlist ID copied to clipboard!"),
    );
    await vi.waitFor(() => expect(within(rowOf("Mine")).getByLabelText("Shared Playlist")));
  });

  it("lets only the owner change visibility, in both copies", async () => {
    renderPlaylists();
    await shownNames();
    await userEvent.click(within(rowOf("Anns")).getByLabelText("Make Public"));
    await userEvent.click(within(rowOf("Ours shared")).getByLabelText("Make Public"));
    await vi.waitFor(() => expect(within(rowOf("Ours shared")).getByLabelText("Make Private")));
    expect(within(rowOf("Anns")).getByLabelText("Make Public")).toBeTruthy();
    const db = await annsDocuments();
    expect((await getDoc(doc(db, "playlists", "p-anns"))).data()?.["isPublic"]).toBeUndefined();
    expect((await getDoc(doc(db, "playlists", "p-ours"))).data()?.["isPublic"]).toBe(true);
    const ownerCopy = await getDoc(doc(db, "users", me, "playlists", "p-ours"));
    expect(ownerCopy.data()?.["isPublic"]).toBe(true);
  });

  it("deletes an own playlist with everything under it and leaves a shared one", async () => {
    renderPlaylists();
    await shownNames();
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await userEvent.click(within(rowOf("Wipe")).getByLabelText("Delete Playlist"));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("✅ Playlist deleted successfully."));
    expect(confirm).toHaveBeenCalledWith(
      'Do you want to delete the playlist "Wipe" for all members?',
    );
    await userEvent.click(within(rowOf("Anns")).getByLabelText("Leave Playlist"));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("✅ Playlist left successfully."));
    await vi.waitFor(async () => expect(await shownNames()).not.toContain("Anns"));
    expect(await shownNames()).not.toContain("Wipe");
    const db = await annsDocuments();
    expect((await getDoc(doc(db, "playlists", "p-wipe"))).exists()).toBe(false);
    expect((await getDoc(doc(db, "playlists", "p-anns"))).data()?.["members"]).toEqual([ann]);
    const backend: typeof Backend = await import("../../backend");
    for (const path of ["", "/songs/x1", "/songs/x2"]) {
      const left = await getDoc(doc(backend.db, `users/${me}/playlists/p-wipe${path}`));
      expect(left.exists()).toBe(false);
    }
  });
});
