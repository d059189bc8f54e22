import {
  collection,
  deleteObject,
  doc,
  getCountFromServer,
  getDoc,
  ref,
  signInWithEmailAndPassword,
  signOut,
  uploadBytes,
} from "@lyravine/sdk";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { type Operator, SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";
import type * as Users from "../../services/users";

const kPassword = "profile-pass";
const kArtistEmail = "profile-artist@test.lyravine";
const kListenerEmail = "profile-listener@test.lyravine";
const kNoRecordEmail = "profile-norecord@test.lyravine";
const kPublisherEmail = "profile-publisher@test.lyravine";
const kSaverEmails = ["saver-a@test.lyravine", "saver-b@test.lyravine", "saver-c@test.lyravine"];

let server: SeededServer;
let Profile: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;
let users: typeof Users;
const uids: Record<string, string> = {};

function stamp(seconds: number) {
  return { $timestamp: seconds * 1_000_000 };
}

function seedSong(operator: Operator, artist: string, id: string, fields: object) {
  const song = { songID: id, artistID: artist, title: id, album: "", isInAlbum: false, ...fields };
  operator.setDoc(`songs/${id}`, song);
  operator.setDoc(`users/${artist}/songs/${id}`, song);
}

/** The artist whose page is read and pinned: supports two artists besides themselves. */
function seedArtist(operator: Operator) {
  const nova = operator.addUser(kArtistEmail, kPassword);
  uids["nova"] = nova;
  operator.setDoc(`users/${nova}`, {
    uid: nova,
    name: "Nova",
    genre: "Pop",
    pinnedSongs: ["n-pinned-old", "n-pinned-new"],
    instagramName: "https://www.instagram.com/nova",
  });
  operator.setDoc(`users/${nova}/fan_of/${nova}`, { artistID: nova });
  for (const other of ["artist-x", "artist-y"]) {
    operator.setDoc(`users/${nova}/fan_of/${other}`, { tier: "fan" });
  }
  operator.setDoc(`users/${nova}/fans/fan-1`, { tier: "premium" });
  for (const follower of ["f1", "f2", "f3"]) {
    operator.setDoc(`users/${nova}/followers/${follower}`, { uid: follower });
  }
  seedSong(operator, nova, "n-pinned-old", { title: "Pinned Old", date_added: stamp(100) });
  seedSong(operator, nova, "n-pinned-new", { title: "Pinned New", date_added: stamp(200) });
  seedSong(operator, nova, "n-newest", { title: "Newest", album: "Side", date_added: stamp(900) });
  seedSong(operator, nova, "n-older", { title: "Older", date_added: stamp(300) });
  seedSong(operator, nova, "n-undated", { title: "Undated" });
  seedSong(operator, nova, "n-album-song", {
    title: "Album Song",
    isInAlbum: true,
    albumID: "nova-album",
    date_added: stamp(1000),
  });
  operator.setDoc(`users/${nova}/albums/nova-album`, {
    albumID: "nova-album",
    albumName: "First Album",
    owner: nova,
    songs: ["n-album-song"],
    date_created: stamp(50),
  });
}

/** A listener who supports two artists and has no self support record. */
function seedListener(operator: Operator) {
  const listener = operator.addUser(kListenerEmail, kPassword);
  uids["listener"] = listener;
  operator.setDoc(`users/${listener}`, { uid: listener, name: "Lena" });
  for (const artist of ["artist-x", "artist-y"]) {
    operator.setDoc(`users/${listener}/fan_of/${artist}`, { tier: "fan" });
  }
}

/**
 * A song saved by three listeners, put into two playlists (one by its owner, one by a member),
 * pinned, and downloaded once; a second song that must keep every trace.
 */
function seedPublishedSong(operator: Operator) {
  const remi = operator.addUser(kPublisherEmail, kPassword);
  uids["remi"] = remi;
  const [a, b, c] = kSaverEmails.map((email) => operator.addUser(email, kPassword)) as [
    string,
    string,
    string,
  ];
  Object.assign(uids, { a, b, c });
  operator.setDoc(`users/${remi}`, { uid: remi, name: "Remi", pinnedSongs: ["gone", "kept"] });
  seedSong(operator, remi, "gone", { title: "Gone Song", date_added: stamp(10) });
  seedSong(operator, remi, "kept", { title: "Kept Song", date_added: stamp(20) });
  for (const saver of [a, b, c]) {
    operator.setDoc(`users/${saver}`, { uid: saver, libraryID: `library-${saver}` });
    operator.setDoc(`libraries/library-${saver}`, { songs: ["gone", "kept"], owner: saver });
    operator.setDoc(`users/${remi}/songs/gone/saved_by/${saver}`, { uid: saver });
    operator.setDoc(`users/${remi}/songs/kept/saved_by/${saver}`, { uid: saver });
  }
  const playlists = [
    { id: "list-of-a", owner: a, members: [a] },
    { id: "list-of-b", owner: b, members: [b, c] },
  ];
  for (const { id, owner, members } of playlists) {
    const playlist = { id, name: id, owner, songs: ["gone", "kept"] };
    operator.setDoc(`playlists/${id}`, { ...playlist, ownerUID: owner, members });
    operator.setDoc(`users/${owner}/playlists/${id}`, playlist);
  }
  operator.setDoc(`users/${remi}/songs/gone/playlists_from/${a}`, {
    uid: a,
    playlistID: ["list-of-a"],
  });
  operator.setDoc(`users/${remi}/songs/gone/playlists_from/${c}`, {
    uid: c,
    playlistID: ["list-of-b"],
  });
  operator.setDoc(`users/${remi}/songs/gone/downloaded_by/${b}`, {});
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    seedArtist(operator);
    seedListener(operator);
    seedPublishedSong(operator);
    uids["norecord"] = operator.addUser(kNoRecordEmail, kPassword);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  users = await import("../../services/users");
  ({ default: Profile } = await import("./Profile"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
});

async function signInAs(email: string) {
  await signOut(backend.auth);
  await signInWithEmailAndPassword(backend.auth, email, kPassword);
}

function renderProfile() {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={["/profile"]}>
          <Routes>
            <Route path="/profile" element={<Profile />} />
          </Routes>
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
}

async function storedUser(uid: string) {
  return (await getDoc(doc(backend.db, "users", uid))).data() ?? {};
}

function songTitles(): string[] {
  const songs = screen.getByRole("heading", { name: "Songs" }).parentElement as HTMLElement;
  return within(songs)
    .getAllByRole("listitem")
    .map((row) => row.querySelector("strong")?.textContent ?? "");
}

describe("Profile", () => {
  it("stays on its loading text for an account without a record", async () => {
    await signInAs(kNoRecordEmail);
    const requests = vi.spyOn(globalThis, "fetch");
    renderProfile();
    // Every read the page starts has been answered, and it still waits.
    await waitFor(() => expect(requests).toHaveBeenCalled());
    await Promise.allSettled(requests.mock.results.map((result) => result.value));
    expect(screen.getByText("Lade Profil...")).toBeTruthy();
  });

  it.each([
    ["an artist, not counting their own support record", kArtistEmail, "nova"],
    ["a listener", kListenerEmail, "listener"],
  ])("counts two artists supported by %s under fan of", async (_, email, who) => {
    await signInAs(email);
    renderProfile();
    const fanOf = await screen.findByRole("link", { name: /fan of/ });
    expect(fanOf.textContent).toBe("2fan of");
    expect(fanOf.getAttribute("href")).toBe(`/connections/${uids[who]}/fan_of`);
  });

  it("lists single songs pinned first, then newest, and the albums apart", async () => {
    await signInAs(kArtistEmail);
    renderProfile();
    await screen.findByRole("heading", { name: "Nova" });
    expect(songTitles()).toEqual([
      "Pinned NewPINNED",
      "Pinned OldPINNED",
      "Newest",
      "Older",
      "Undated",
    ]);
    expect(screen.getByText("First Album")).toBeTruthy();
    expect(screen.getByText("Pop")).toBeTruthy();
    expect(await screen.findByRole("link", { name: /followers/ })).toBeTruthy();
    expect(screen.getByRole("button", { name: "💳 Activate Monetization" })).toBeTruthy();
  });

  it("never pins a fourth song, not even with two pins at once", async () => {
    await signInAs(kArtistEmail);
    const nova = uids["nova"] as string;
    const outcomes = await Promise.allSettled([
      users.pinSong(nova, "n-newest"),
      users.pinSong(nova, "n-older"),
    ]);
    expect(outcomes.map((outcome) => outcome.status).sort()).toEqual(["fulfilled", "rejected"]);
    expect((await storedUser(nova))["pinnedSongs"]).toHaveLength(3);

    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderProfile();
    await userEvent.click(await screen.findByRole("button", { name: "Pin Undated" }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Du kannst maximal 3 Songs pinnen."));
    expect((await storedUser(nova))["pinnedSongs"]).toHaveLength(3);

    await userEvent.click(screen.getByRole("button", { name: "Unpin Pinned Old" }));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Pin Pinned Old" })).toBeTruthy(),
    );
    expect((await storedUser(nova))["pinnedSongs"]).not.toContain("n-pinned-old");
    expect(songTitles().at(-1)).toBe("Undated");
  });

  it("stores a TikTok name once after /@, keeps a cancelled prompt, and opens only set links", async () => {
    await signInAs(kArtistEmail);
    const nova = uids["nova"] as string;
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    const prompt = vi.spyOn(window, "prompt");
    renderProfile();
    await screen.findByRole("heading", { name: "Nova" });

    await userEvent.click(screen.getByRole("button", { name: "TikTok" }));
    expect(opened).not.toHaveBeenCalled();

    prompt.mockReturnValueOnce("  @dancer ");
    await userEvent.click(screen.getByRole("button", { name: "Edit TikTok" }));
    expect(prompt).toHaveBeenCalledWith("Enter your tiktok link or username", "");
    await waitFor(async () =>
      expect((await storedUser(nova))["tiktokName"]).toBe("https://www.tiktok.com/@dancer"),
    );

    prompt.mockReturnValueOnce(null);
    await userEvent.click(screen.getByRole("button", { name: "Edit Instagram" }));
    expect(prompt).toHaveBeenLastCalledWith(
      "Enter your instagram link or username",
      "https://www.instagram.com/nova",
    );
    expect((await storedUser(nova))["instagramName"]).toBe("https://www.instagram.com/nova");

    await userEvent.click(screen.getByRole("button", { name: "TikTok" }));
    expect(opened).toHaveBeenCalledWith(
      "https://www.tiktok.com/@dancer",
      "_blank",
      "noopener,noreferrer",
    );
  });

  it("deletes a song with every trace: copies, back-references, libraries, playlists, pin, files", async () => {
    const { db, storage } = backend;
    const remi = uids["remi"] as string;
    await signInAs(kPublisherEmail);
    sendBlobBodiesAsBytes();
    await uploadBytes(ref(storage, "songs/gone.m4a"), new Uint8Array([1, 2, 3]));
    await uploadBytes(ref(storage, "previews/gone.wav"), new Uint8Array([4, 5, 6]));
    vi.restoreAllMocks();
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    renderProfile();

    await userEvent.click(await screen.findByRole("button", { name: "Delete Gone Song" }));

    expect(confirm).toHaveBeenCalledWith('Do you really want to delete "Gone Song"?');
    await waitFor(() => expect(songTitles()).toEqual(["Kept SongPINNED"]));
    for (const copy of [doc(db, "songs", "gone"), doc(db, "users", remi, "songs", "gone")]) {
      expect((await getDoc(copy)).exists()).toBe(false);
    }
    for (const kind of ["saved_by", "playlists_from", "downloaded_by"]) {
      const count = await getCountFromServer(collection(db, "users", remi, "songs", "gone", kind));
      expect(count.data().count).toBe(0);
    }
    const keptSavers = collection(db, "users", remi, "songs", "kept", "saved_by");
    expect((await getCountFromServer(keptSavers)).data().count).toBe(3);
    expect((await storedUser(remi))["pinnedSongs"]).toEqual(["kept"]);
    for (const path of ["songs/gone.m4a", "previews/gone.wav"]) {
      await expect(deleteObject(ref(storage, path))).rejects.toMatchObject({ code: "not-found" });
    }

    const { a, b, c } = uids as Record<"a" | "b" | "c", string>;
    const songsOf = async (...path: string[]) =>
      (await getDoc(doc(db, path.join("/")))).data()?.["songs"];
    for (const [index, saver] of [a, b, c].entries()) {
      await signInAs(kSaverEmails[index] as string);
      expect(await songsOf("libraries", `library-${saver}`)).toEqual(["kept"]);
    }
    await signInAs(kSaverEmails[0] as string);
    expect(await songsOf("playlists", "list-of-a")).toEqual(["kept"]);
    expect(await songsOf("users", a, "playlists", "list-of-a")).toEqual(["kept"]);
    await signInAs(kSaverEmails[1] as string);
    expect(await songsOf("playlists", "list-of-b")).toEqual(["kept"]);
    expect(await songsOf("users", b, "playlists", "list-of-b")).toEqual(["kept"]);
  });
});
