import {
  collection,
  createApp,
  doc,
  getAuth,
  getDoc,
  getDocs,
  getDocuments,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

import type * as Selector from "./PlaylistSelectorModal";

const kPassword = "selector-pass";
const kMe = "me@selector.test";
const kArtist = "artist@selector.test";
const kAnn = "ann@selector.test";

let server: SeededServer;
let me = "";
let artist = "";
let ann = "";
let selector: typeof Selector;
let backend: typeof Backend;
let auth: typeof AuthContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    me = operator.addUser(kMe, kPassword);
    artist = operator.addUser(kArtist, kPassword);
    ann = operator.addUser(kAnn, kPassword);
    for (const uid of [me, artist, ann]) operator.setDoc(`users/${uid}`, { uid, name: uid });
    operator.setDoc("songs/tune", { songID: "tune", title: "Tune", artistID: artist });
    operator.setDoc(`users/${artist}/songs/tune`, {
      songID: "tune",
      title: "Tune",
      artistID: artist,
    });
    const playlist = (owner: string, id: string, top: object) => {
      operator.setDoc(`users/${owner}/playlists/${id}`, { id, owner, name: id, songs: [] });
      operator.setDoc(`playlists/${id}`, { id, ownerUID: owner, name: id, songs: [], ...top });
    };
    playlist(me, "alpha", { members: [me] });
    // Shared with Ann, so both reads find it.
    playlist(me, "beta", { members: [me, ann], isShared: true });
    playlist(ann, "gamma", { members: [ann, me], isShared: true });
    playlist(ann, "hidden", { members: [ann] });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  selector = await import("./PlaylistSelectorModal");
  await signInWithEmailAndPassword(backend.auth, kMe, kPassword);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderSelector(song: Selector.SelectableSong) {
  const onClose = vi.fn();
  render(
    <auth.AuthProvider>
      <selector.PlaylistSelectorModal song={song} onClose={onClose} />
    </auth.AuthProvider>,
  );
  return onClose;
}

const tune = () => ({ id: "tune", songID: "tune", artistID: artist });

/** The labels of the playlist buttons, once the playlists have been read. */
async function choices(): Promise<string[]> {
  await screen.findByRole("button", { name: /^alpha/ });
  const dialog = screen.getByRole("dialog");
  const buttons = [...dialog.querySelectorAll(".playlist-dialog-choices button")];
  return buttons.map((button) => button.textContent ?? "");
}

async function sessionOf(email: string) {
  const app = createApp({ serviceUrl: server.url });
  await signInWithEmailAndPassword(getAuth(app), email, kPassword);
  return getDocuments(app);
}

describe("PlaylistSelectorModal", () => {
  it("lists own playlists, then shared ones while asked to, an own shared one once", async () => {
    renderSelector(tune());
    expect(await choices()).toEqual(["alpha", "beta 👥", "gamma 👥"]);
    await userEvent.click(screen.getByRole("checkbox", { name: "Show shared Playlists" }));
    expect(await choices()).toEqual(["alpha", "beta 👥"]);
  });

  it("adds to a second playlist by extending the adder's record and tells the artist", async () => {
    const song = tune();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const closed = renderSelector(song);
    await userEvent.click(await screen.findByRole("button", { name: "alpha" }));
    await vi.waitFor(() => expect(closed).toHaveBeenCalled());
    expect(alert).toHaveBeenCalledWith("Song added to Playlist");
    screen.getByRole("dialog").remove();
    renderSelector(song);
    expect(await screen.findByRole("button", { name: "alpha ✅" })).toHaveProperty(
      "disabled",
      true,
    );
    await userEvent.click(screen.getByRole("button", { name: "gamma 👥" }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledTimes(2));

    const artistsView = await sessionOf(kArtist);
    const record = await getDoc(
      doc(artistsView, "users", artist, "songs", "tune", "playlists_from", me),
    );
    expect(record.data()).toEqual({ uid: me, playlistID: ["alpha", "gamma"] });
    const told = await getDocs(collection(artistsView, "users", artist, "notifications", "2", "2"));
    expect(told.docs.map((entry) => entry.data())).toEqual([
      expect.objectContaining({ senderUID: me, tag: 2, songID: "tune", artistID: artist }),
      expect.objectContaining({ senderUID: me, tag: 2, songID: "tune", artistID: artist }),
    ]);
    const annsView = await sessionOf(kAnn);
    for (const path of ["playlists/gamma", `users/${ann}/playlists/gamma`]) {
      expect((await getDoc(doc(annsView, path))).data()?.["songs"]).toEqual(["tune"]);
    }
  });

  it("stays open and says so when the addition is refused", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    // The artist has no copy of this song, so its playlist-add record is refused.
    const closed = renderSelector({ id: "ghost", artistID: artist });
    await userEvent.click(await screen.findByRole("button", { name: "alpha" }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("Error adding to Playlist."));
    expect(closed).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("creates a playlist as typed, and ignores a blank name", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderSelector(tune());
    await choices();
    const name = screen.getByPlaceholderText("Create New Playlist");
    const create = screen.getByRole("button", { name: "Create New Playlist" });
    await userEvent.type(name, "   ");
    await userEvent.click(create);
    expect(alert).not.toHaveBeenCalled();
    await userEvent.clear(name);
    await userEvent.type(name, " Night drive");
    await userEvent.click(create);
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("✅ New Playlist created!"));
    expect(await choices()).toEqual(["alpha ✅", "beta 👥", " Night drive", "gamma 👥 ✅"]);
    expect((name as HTMLInputElement).value).toBe("");
  });
});
