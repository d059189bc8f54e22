import {
  collection,
  createApp,
  deleteDoc,
  doc,
  type DocumentData,
  getAuth,
  getDocs,
  getDocuments,
  query,
  signInWithEmailAndPassword,
  where,
} from "@lyravine/sdk";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect } from "vitest";

import { routeUrl, signIn, site } from "../support/app";
import { test } from "../support/fixtures";

// Long enough to open the song page and hear a few seconds past the preview's end.
const kLongTestMs = 60000;
// Where the supporter's playback is started: past the 20 seconds a preview holds.
const kPastThePreview = 25;

interface Song {
  id: string;
  data: DocumentData;
}

const listenerApp = createApp({ serviceUrl: site.baseUrl });
const db = getDocuments(listenerApp);
let supportedArtist: string;
let heard: Song;
let previewOnly: Song;

async function firstSongOf(artistID: string): Promise<Song> {
  const songs = await getDocs(query(collection(db, "songs"), where("artistID", "==", artistID)));
  const [song] = songs.docs;
  if (!song) throw new Error(`the demo catalogue has no song of ${artistID}`);
  return { id: song.id, data: song.data() ?? {} };
}

beforeAll(async () => {
  await signInWithEmailAndPassword(
    getAuth(listenerApp),
    site.listener.email,
    site.listener.password,
  );
  // The demo listener supports exactly one artist, and not the one the site names.
  const supports = await getDocs(collection(db, "users", site.listener.uid, "fan_of"));
  const [support] = supports.docs;
  if (!support) throw new Error("the demo listener supports no artist");
  supportedArtist = support.id;
  heard = await firstSongOf(supportedArtist);
  previewOnly = await firstSongOf(site.artist.uid);
});

/** The status of a request the page itself makes, as its audio element would. */
async function statusOf(page: Page, address: string): Promise<number> {
  return page.evaluate(
    async (url) => (await fetch(url, { headers: { Range: "bytes=0-99" } })).status,
    address,
  );
}

/**
 * Signs in as the demo listener and opens the song's page once the feed has loaded: the
 * sign-in view may still be moving to the feed a second time until then.
 */
async function openSong(page: Page, song: Song): Promise<void> {
  await signIn(page, site.listener);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
  await page.getByText("Loading...").waitFor({ state: "hidden" });
  await page.goto(routeUrl(`/song/${song.id}`));
  await page.getByRole("heading", { name: String(song.data["title"]) }).waitFor();
}

describe("the full song", () => {
  test(
    "plays to a supporter through a granted address, which stops with the support",
    { timeout: kLongTestMs },
    async ({ page }) => {
      await openSong(page, heard);
      const audio = page.locator(".song-page audio");
      const source = (await audio.getAttribute("src")) ?? "";
      expect(source).toContain("?grant=");
      expect(source).not.toContain("token=");

      // Past the preview's 20 seconds the full recording plays on.
      await audio.evaluate((element: HTMLAudioElement, at) => {
        element.currentTime = at;
      }, kPastThePreview);
      const songPlayer = page.locator(".song-page-player");
      await songPlayer.getByRole("button", { name: "Play" }).click();
      await songPlayer.getByText(/^0:2[7-9] \/ \d:\d\d$/).waitFor({ timeout: 15000 });
      await songPlayer.getByRole("button", { name: "Pause" }).click();

      // The stored address alone opens nothing; the preview stays open to everyone.
      expect(await statusOf(page, String(heard.data["songURL"]))).toBe(403);
      expect(await statusOf(page, String(heard.data["previewURL"]))).toBe(206);

      await deleteDoc(doc(db, "users", site.listener.uid, "fan_of", supportedArtist));
      expect(await statusOf(page, source)).toBe(403);
    },
  );

  test("stays closed to a listener who is no supporter, who gets the preview", async ({ page }) => {
    await openSong(page, previewOnly);
    await page.getByText("20 seconds preview. Become a fan to listen to the full song.").waitFor();
    const source = await page.locator(".song-page audio").getAttribute("src");
    expect(source).toBe(previewOnly.data["previewURL"]);
    expect(await statusOf(page, String(previewOnly.data["songURL"]))).toBe(403);
    expect(await statusOf(page, String(previewOnly.data["previewURL"]))).toBe(206);
  });
});
