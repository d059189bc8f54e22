import { randomUUID } from "node:crypto";

import { collection, doc, setDoc, Timestamp, writeBatch } from "@lyravine/sdk";
import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn, unlock } from "../support/app";
import { withOwnContext } from "../support/browsing";
import { test } from "../support/fixtures";
import { jpegPicture, sineWav } from "../support/media";
import { Person } from "../support/people";
import { songRecord } from "../support/songRecords";

const kSearchPlaceholder = "Search songs, artists or playlists";

/** Publishes one song through the upload view, with a cover and a short tone. */
async function uploadSong(page: Page, title: string): Promise<void> {
  await page.goto(routeUrl("/upload"));
  await page.getByLabel("Song Title").fill(title);
  await page.getByLabel("Genre").selectOption("Soul");
  await page.getByLabel("Written by").fill("Quinn");
  await page.getByLabel("Produced by").fill("Quinn");
  await page.getByLabel("Choose Cover").setInputFiles({
    name: "cover.jpg",
    mimeType: "image/jpeg",
    buffer: await jpegPicture(page, 320, 320),
  });
  await page.getByRole("button", { name: "Crop & Use" }).click();
  await page.getByText("Chosen: cover.jpg ✅").waitFor();
  await page
    .getByLabel("Choose Audio")
    .setInputFiles({ name: "tone.wav", mimeType: "audio/wav", buffer: sineWav(3, 8000, 1) });
  await page.getByText("Chosen: tone.wav ✅").waitFor();
  await page.getByRole("button", { name: "Upload Song" }).click();
  await page.getByRole("heading", { name: "Upload Successful" }).waitFor();
}

/** Passes the gate as a signed-out visitor and opens the explore view. */
async function exploreSignedOut(page: Page): Promise<void> {
  await unlock(page);
  await page.goto(routeUrl("/explore"));
  await page.getByRole("heading", { name: "Explore" }).waitFor();
}

/** A released song of `artist` in `genre`, both copies, as the upload writes them. */
async function publishSong(artist: Person, title: string, genre: string): Promise<string> {
  const songID = randomUUID();
  const record = songRecord({
    songID,
    title,
    artist: "Quinn Ardent",
    artistID: artist.uid,
    album: "",
    genre,
    songURL: "",
    previewURL: "",
  });
  await setDoc(doc(artist.db, "songs", songID), record);
  await setDoc(doc(artist.db, "users", artist.uid, "songs", songID), record);
  return songID;
}

/** A public playlist of the songs, both copies written as the playlist views write them. */
async function publishPlaylist(owner: Person, name: string, songs: string[]): Promise<string> {
  const own = doc(collection(owner.db, "users", owner.uid, "playlists"));
  const top = doc(owner.db, "playlists", own.id);
  const base = { id: own.id, name, createdAt: Timestamp.now(), isShared: false, isPublic: false };
  const created = writeBatch(owner.db);
  created.set(own, { ...base, owner: owner.uid });
  created.set(top, { ...base, ownerUID: owner.uid, members: [owner.uid], songs: [] });
  await created.commit();
  const filled = writeBatch(owner.db);
  for (const copy of [own, top]) filled.update(copy, { songs, isPublic: true });
  await filled.commit();
  return own.id;
}

describe("explore", () => {
  test("a visitor's search reaches an artist and a song just uploaded", async ({
    page,
    browser,
  }) => {
    const artist = await Person.artist("Ysolde Quarry");
    await signIn(page, artist.account);
    await uploadSong(page, "Quarry Lights");

    await withOwnContext(browser, async (visitor) => {
      await exploreSignedOut(visitor);
      const field = visitor.getByPlaceholder(kSearchPlaceholder);
      await field.fill("ysolde q");
      const artists = visitor.getByRole("region", { name: "Artists" });
      await artists.getByText("Artist · Pop").waitFor();
      await artists.getByText("Ysolde Quarry").click();
      await reachesRoute(visitor, `/user/${artist.uid}`);

      await visitor.goto(routeUrl("/explore?search=Quarry%20L"));
      const songs = visitor.getByRole("region", { name: "Songs" });
      await songs.getByText("Quarry Lights").click();
      await visitor.waitForURL((url) => /^#\/song\/[^/]+$/.test(url.hash));
      await visitor.getByRole("heading", { name: "Quarry Lights" }).waitFor();
    });
  });

  test("a visitor opens R&B from its tile and browses its songs and playlists", async ({
    page,
  }) => {
    const artist = await Person.artist("Quinn Ardent");
    const rock = await publishSong(artist, "Rock", "R&B");
    const velvet = await publishSong(artist, "Velvet Hour", "R&B");
    await publishSong(artist, "Not Here", "Jazz");
    const playlistName = `R&B Nights ${randomUUID().slice(0, 8)}`;
    const playlistID = await publishPlaylist(artist, playlistName, [rock, velvet]);
    // The service derives the playlist's genre share from its songs.
    await expect
      .poll(async () => (await artist.read("playlists", playlistID))?.["genrePercentage"])
      .toBeGreaterThan(65);

    await exploreSignedOut(page);
    const genres = page.getByRole("region", { name: "Genres" });
    await genres.getByRole("button", { name: "R&B", exact: true }).click();
    await reachesRoute(page, "/genre/R&B");
    await page.getByRole("heading", { name: "R&B", level: 1 }).waitFor();
    const rows = page.getByRole("listitem");
    await rows.getByText("Velvet Hour").waitFor();
    expect(await rows.getByText("Not Here").count()).toBe(0);

    await page.getByPlaceholder("Search songs...").fill("rockquinn");
    await expect.poll(() => rows.allInnerTexts()).toEqual([expect.stringContaining("Rock")]);

    await page.getByRole("button", { name: "playlists" }).click();
    await rows.getByText(playlistName).click();
    await reachesRoute(page, `/playlist/${playlistID}`);
  });
});
