import { arrayUnion, doc, Timestamp, updateDoc, writeBatch } from "@lyravine/sdk";
import type { Locator, Page } from "playwright-core";
import { beforeAll, describe, expect } from "vitest";

import { reachesRoute, routeUrl, site } from "../support/app";
import { answerDialogs, signInToFeed, withOwnContext } from "../support/browsing";
import { test } from "../support/fixtures";
import { Person } from "../support/people";
import { playerBar } from "../support/player";
import { Publisher } from "../support/publishedSongs";

// Long enough for two people taking turns in two browsers.
const kLongTestMs = 60000;

interface Song {
  id: string;
  title: string;
}

let artist: Person;
let savedSong: Song;
let roadSongs: Song[];

beforeAll(async () => {
  artist = await Person.artist("Ada Added");
  const publisher = await Publisher.signIn(artist.account);
  const publish = async (title: string, previewSeconds?: number): Promise<Song> => ({
    id: await publisher.song(title, 3, previewSeconds),
    title,
  });
  // The saved song has a preview, so that it plays to a listener who is no fan.
  savedSong = await publish("Saved Tune", 3);
  roadSongs = [
    await publish("First Mile"),
    await publish("Second Mile"),
    await publish("Third Mile"),
  ];
});

/** A new listener who saved `savedSong`, so that the feed lists it. */
async function listenerWithSavedSong(name: string): Promise<Person> {
  const listener = await Person.listener(name);
  const library = await listener.libraryID();
  await updateDoc(doc(listener.db, "libraries", library), { songs: arrayUnion(savedSong.id) });
  return listener;
}

/** Creates a playlist in the open "Select Playlist" dialog and adds the song to it. */
async function addToNewPlaylist(page: Page, name: string): Promise<void> {
  const selector = page.getByRole("dialog", { name: "Select Playlist" });
  await selector.getByRole("textbox").fill(name);
  await selector.getByRole("button", { name: "Create New Playlist" }).click();
  await selector.getByRole("button", { name }).click();
  await selector.waitFor({ state: "hidden" });
}

/**
 * Checks that the listener's only playlist, `name`, holds `savedSong` in both copies and in its
 * view, and that the song's artist heard of it; answers the playlist's id.
 */
async function expectSavedSongIn(page: Page, listener: Person, name: string): Promise<string> {
  const own = await listener.list("users", listener.uid, "playlists");
  expect(own.map((copy) => copy.data["name"])).toEqual([name]);
  const id = own[0]?.id ?? "";
  expect(own[0]?.data["songs"]).toEqual([savedSong.id]);
  expect((await listener.read("playlists", id))?.["songs"]).toEqual([savedSong.id]);

  await page.goto(routeUrl("/playlists"));
  await page.getByRole("link", { name }).click();
  await reachesRoute(page, `/playlist/${id}`);
  expect(await songTitles(page)).toEqual([savedSong.title]);

  const news = await artist.list("users", artist.uid, "notifications", "2", "2");
  const fromListener = news.filter((entry) => entry.data["senderUID"] === listener.uid);
  expect(fromListener.map((entry) => entry.data)).toEqual([
    expect.objectContaining({ tag: 2, songID: savedSong.id, artistID: artist.uid }),
  ]);
  const record = await artist.read(
    "users",
    artist.uid,
    "songs",
    savedSong.id,
    "playlists_from",
    listener.uid,
  );
  expect(record).toEqual({ uid: listener.uid, playlistID: [id] });
  return id;
}

function songRows(page: Page): Locator {
  return page.locator(".playlist-songs .playlist-song");
}

/** The titles the single playlist view lists, once it has any. */
async function songTitles(page: Page): Promise<string[]> {
  await songRows(page).first().waitFor();
  return songRows(page).locator("strong").allTextContents();
}

/** A private playlist of `owner` holding `songs`, with both copies as the playlists view makes them. */
async function privatePlaylist(
  owner: Person,
  name: string,
  songs: readonly Song[],
): Promise<string> {
  const ownerCopy = doc(owner.db, "users", owner.uid, "playlists", crypto.randomUUID());
  const { id } = ownerCopy;
  const fields = { id, name, createdAt: Timestamp.now(), isShared: false, isPublic: false };
  const songIDs = songs.map((song) => song.id);
  const batch = writeBatch(owner.db);
  batch.set(ownerCopy, { ...fields, owner: owner.uid, songs: songIDs });
  batch.set(doc(owner.db, "playlists", id), {
    ...fields,
    ownerUID: owner.uid,
    members: [owner.uid],
    songs: songIDs,
  });
  await batch.commit();
  return id;
}

describe("adding a song to a new playlist", () => {
  test("from the player's options", { timeout: kLongTestMs }, async ({ page }) => {
    const listener = await listenerWithSavedSong("Piet Player");
    const dialogs = answerDialogs(page);
    await signInToFeed(page, listener);
    await page.locator(".feed-row", { hasText: savedSong.title }).click();
    const bar = playerBar(page);
    await bar.getByRole("button", { name: savedSong.title }).waitFor();

    await bar.getByRole("button", { name: "Options" }).click();
    await bar.getByRole("menuitem", { name: "Add to Playlist" }).click();
    await addToNewPlaylist(page, "Heard in the Player");

    expect(dialogs.messages).toEqual(["✅ New Playlist created!", "Song added to Playlist"]);
    await expectSavedSongIn(page, listener, "Heard in the Player");
  });

  test("from the feed's plus", { timeout: kLongTestMs }, async ({ page }) => {
    const listener = await listenerWithSavedSong("Fenna Feed");
    const dialogs = answerDialogs(page);
    await signInToFeed(page, listener);
    const row = page.locator(".feed-row", { hasText: savedSong.title });
    await row.getByRole("button", { name: "Add to Playlist" }).click();
    await addToNewPlaylist(page, "Saved from the Feed");

    expect(dialogs.messages).toEqual(["✅ New Playlist created!", "Song added to Playlist"]);
    // The plus only opens the selector: nothing started playing.
    expect(await playerBar(page).count()).toBe(0);
    await expectSavedSongIn(page, listener, "Saved from the Feed");
  });
});

describe("a playlist shared by its code", () => {
  test(
    "a second user joins and reorders it, and the owner sees the new order",
    { timeout: kLongTestMs },
    async ({ page, browser }) => {
      const owner = await Person.listener("Otto Owner");
      const member = await Person.listener("Mira Member");
      const id = await privatePlaylist(owner, "Road Songs", roadSongs);

      // The owner hands out the code from the playlists view.
      const ownerDialogs = answerDialogs(page);
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], {
        origin: site.baseUrl,
      });
      await signInToFeed(page, owner);
      await page.goto(routeUrl("/playlists"));
      const row = page.locator(".playlists-row", { hasText: "Road Songs" });
      await row.getByRole("button", { name: "Copy Playlist ID" }).click();
      await expect
        .poll(() => ownerDialogs.messages)
        .toEqual(["📋 Playlist ID copied to clipboard!"]);
      const code = await page.evaluate(() => navigator.clipboard.readText());
      expect(code).toBe(id);

      await withOwnContext(browser, async (memberPage) => {
        const memberDialogs = answerDialogs(memberPage);
        memberDialogs.answers.push(code);
        await signInToFeed(memberPage, member);
        await memberPage.goto(routeUrl("/playlists"));
        await memberPage.getByText("You haven't created any Playlists yet.").waitFor();
        await memberPage.getByRole("button", { name: "Join Playlist" }).click();
        await memberPage.getByRole("link", { name: "Road Songs" }).click();
        expect(memberDialogs.messages).toEqual([
          "🔗 Enter the Playlist ID:",
          "✅ You have joined the playlist.",
        ]);

        await reachesRoute(memberPage, `/playlist/${id}`);
        expect(await songTitles(memberPage)).toEqual(["First Mile", "Second Mile", "Third Mile"]);
        const rows = songRows(memberPage);
        await rows.filter({ hasText: "Third Mile" }).dragTo(rows.filter({ hasText: "First Mile" }));
        await expect
          .poll(async () => (await owner.read("playlists", id))?.["songs"])
          .toEqual([roadSongs[2]?.id, roadSongs[0]?.id, roadSongs[1]?.id]);
      });

      // Both copies hold the new order: the owner's list shows the same songs as the playlist.
      const reordered = ["Third Mile", "First Mile", "Second Mile"];
      const ownerCopy = await owner.read("users", owner.uid, "playlists", id);
      expect(ownerCopy?.["songs"]).toEqual([roadSongs[2]?.id, roadSongs[0]?.id, roadSongs[1]?.id]);
      await page.getByRole("link", { name: "Road Songs" }).click();
      await reachesRoute(page, `/playlist/${id}`);
      expect(await songTitles(page)).toEqual(reordered);
      await page.getByText("3 Songs • 0 Likes • 2 Members").waitFor();
    },
  );
});
