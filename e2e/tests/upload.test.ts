import type { Page } from "playwright-core";
import { describe, expect, vi } from "vitest";

import { reachesRoute, routeUrl, signIn } from "../support/app";
import { test } from "../support/fixtures";
import { jpegPicture, jpegSizeOf, sineWav, wavHeaderOf } from "../support/media";
import { CatalogueReader } from "../support/uploads";

/** The picture is 640 × 480: the square cut at zoom 1 is its full height. */
const kPictureSide = 480;

/** Accepts every alert and answers confirmations in order; remembers every text. */
function answerDialogs(page: Page, confirmations: boolean[]): string[] {
  const texts: string[] = [];
  page.on("dialog", (dialog) => {
    texts.push(dialog.message());
    const accept = dialog.type() !== "confirm" || (confirmations.shift() ?? true);
    void (accept ? dialog.accept() : dialog.dismiss());
  });
  return texts;
}

/** Chooses the picture, keeps the centred square and waits for the form to come back. */
async function chooseCover(page: Page): Promise<void> {
  const picture = await jpegPicture(page, 640, kPictureSide);
  await page.getByLabel("Choose Cover").setInputFiles({
    name: "photo.jpg",
    mimeType: "image/jpeg",
    buffer: picture,
  });
  await page.getByRole("button", { name: "Crop & Use" }).click();
  await page.getByText("Chosen: cover.jpg ✅").waitFor();
  const shown = page.getByRole("img", { name: "Cover" });
  expect(await shown.getAttribute("width")).toBe("150");
}

async function chooseAudio(page: Page, name: string, audio: Buffer): Promise<void> {
  await page
    .getByLabel("Choose Audio")
    .setInputFiles({ name, mimeType: "audio/wav", buffer: audio });
  await page.getByText(`Chosen: ${name} ✅`).waitFor();
}

/** Notes every value the page's progress bars take, by bar. */
async function watchProgress(page: Page): Promise<() => Promise<Record<string, number[]>>> {
  await page.evaluate(() => {
    const seen: Record<string, number[]> = {};
    Object.assign(window, { progressSeen: seen });
    new MutationObserver((changes) => {
      for (const change of changes) {
        const bar = change.target as HTMLProgressElement;
        const label = bar.getAttribute("aria-label") ?? "";
        (seen[label] ??= []).push(bar.value);
      }
    }).observe(document.body, { attributes: true, attributeFilter: ["value"], subtree: true });
  });
  return () =>
    page.evaluate(
      () => (window as unknown as { progressSeen: Record<string, number[]> }).progressSeen,
    );
}

describe("upload", () => {
  test("an artist publishes a single song with its cover and preview", async ({ page }) => {
    const { account, reader } = await CatalogueReader.newArtist("Lina Harbour");
    const dialogs = answerDialogs(page, []);
    await signIn(page, account);
    await page.goto(routeUrl("/upload"));
    await expect.poll(() => page.getByLabel("Artist Name").inputValue()).toBe("Lina Harbour");

    await page.getByLabel("Song Title").fill("Harbour Lights");
    await page.getByLabel("Album (optional)").fill("Night Drives");
    await page.getByLabel("Genre").selectOption("Funk");
    await page.getByLabel("Written by").fill("Lina");
    await page.getByLabel("Produced by").fill("Oskar");
    await page.getByLabel("Add Lyrics?").check();
    await page.getByPlaceholder("Enter song lyrics...").fill("  harbour lights  \n");
    await chooseCover(page);
    // Longer than the preview: 22 s of 8 kHz mono.
    const audio = sineWav(22, 8000, 1);
    await chooseAudio(page, "harbour.wav", audio);
    const progress = await watchProgress(page);
    await page.getByRole("button", { name: "Upload Song" }).click();

    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "Upload Successful" }).waitFor();
    expect(await dialog.innerText()).toContain("Good luck with Harbour Lights!");
    expect(await dialog.innerText()).toMatch(/Album:\s*Night Drives/);
    const seen = await progress();
    expect(seen["Cover upload"]).toContain(100);
    expect(seen["Audio upload"]).toContain(100);
    expect(dialogs).toEqual([]);

    const [song] = await reader.songsWhere("artistID", account.uid);
    if (!song) throw new Error("no song was written");
    // The service gives each copy written without `preRelease` the value false.
    const released = async (...path: string[]) => {
      const copy = await reader.read(...path);
      expect(copy?.["preRelease"]).toBe(false);
      return copy;
    };
    const top = await vi.waitFor(() => released("songs", song.id), { timeout: 5000 });
    const own = await vi.waitFor(() => released("users", account.uid, "songs", song.id), {
      timeout: 5000,
    });
    // Each copy has its own server time; everything else is the same.
    expect({ ...own, date_added: null }).toEqual({ ...top, date_added: null });
    expect(top).toMatchObject({
      songID: song.id,
      title: "Harbour Lights",
      title_lower: "harbour lights",
      artist: "Lina Harbour",
      artist_lower: "lina harbour",
      album: "Night Drives",
      genre: "Funk",
      genre_lower: "funk",
      isInAlbum: false,
      featured: false,
      featuredArtists: "",
      lyrics: "harbour lights",
      streams: 0,
    });

    // The audio is stored as chosen, under .m4a whatever its format.
    expect((await reader.object(`songs/${song.id}.m4a`)).equals(audio)).toBe(true);
    const preview = await reader.object(`previews/${song.id}.wav`);
    const header = wavHeaderOf(preview);
    expect(header).toMatchObject({ riff: "RIFF", wave: "WAVEfmt ", format: 1, channels: 1 });
    expect(header).toMatchObject({ blockAlign: 2, bitsPerSample: 16, data: "data" });
    expect(header.dataLength).toBe(20 * header.sampleRate * 2);
    expect(header.riffLength).toBe(preview.length - 8);
    const cover = await reader.object(`covers/${song.id}.jpg`);
    expect(jpegSizeOf(cover)).toEqual({ width: kPictureSide, height: kPictureSide });
    expect((await reader.download(String(song.data["coverURL"]))).equals(cover)).toBe(true);

    await dialog.getByRole("button", { name: "Close" }).click();
    expect(await page.getByLabel("Artist Name").inputValue()).toBe("Lina Harbour");
    expect(await page.getByLabel("Song Title").inputValue()).toBe("");
    expect(await page.getByLabel("Add Lyrics?").isChecked()).toBe(false);
    expect(await page.getByText(/^Chosen:/).count()).toBe(0);
  });

  test("an artist creates an album and adds two songs to it", async ({ page }) => {
    const { account, reader } = await CatalogueReader.newArtist("The Tides");
    // Add another after the first song, not after the second.
    const dialogs = answerDialogs(page, [true, false]);
    await signIn(page, account);
    await page.goto(routeUrl("/upload"));
    await page.getByRole("button", { name: "Album" }).click();
    await page.getByLabel("Album Name").fill("Low Water");
    await page.getByLabel("Genre").selectOption("Jazz");
    await chooseCover(page);
    await page.getByRole("button", { name: "Create Album" }).click();
    await page.waitForURL((url) => /^#\/upload-album\/[^/]+\/add-song$/.test(url.hash));
    const albumID = new URL(page.url()).hash.split("/")[2] ?? "";

    await page.getByRole("heading", { name: "Add Song to Album: Low Water" }).waitFor();
    expect(await page.getByLabel("Genre").inputValue()).toBe("Jazz");
    await page.getByLabel("Song Title").fill("Ebb");
    await page.getByLabel("Written by").fill("Tide");
    await page.getByLabel("Produced by").fill("Moon");
    await page.getByLabel("Uses Samples").check();
    await page.getByLabel("Used Samples").fill("Waves");
    await chooseAudio(page, "ebb.wav", sineWav(2, 22050, 2));
    await page.getByRole("button", { name: "Add Song" }).click();

    // Confirmed: the title and samples are cleared, the credits stay.
    await page.getByText(/^Chosen:/).waitFor({ state: "detached" });
    expect(await page.getByLabel("Song Title").inputValue()).toBe("");
    expect(await page.getByLabel("Uses Samples").isChecked()).toBe(false);
    expect(await page.getByLabel("Written by").inputValue()).toBe("Tide");
    await page.getByLabel("Song Title").fill("Flow");
    await chooseAudio(page, "flow.wav", sineWav(3, 22050, 2));
    await page.getByRole("button", { name: "Add Song" }).click();

    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: "Upload Successful" }).waitFor();
    expect(await dialog.innerText()).toMatch(/Album:\s*Low Water/);
    expect(dialogs).toEqual([
      "Album created! You can now upload songs to it.",
      "✅ Song uploaded! Do you want to add another one to the album?",
      "✅ Song uploaded! Do you want to add another one to the album?",
    ]);
    await dialog.getByRole("button", { name: "Close" }).click();
    await reachesRoute(page, "/upload");

    const album = await reader.read("albums", albumID);
    const ownAlbum = await reader.read("users", account.uid, "albums", albumID);
    const songs = await reader.songsWhere("albumID", albumID);
    const idOf = (title: string) => songs.find((song) => song.data["title"] === title)?.id;
    const ids = [idOf("Ebb"), idOf("Flow")];
    expect(album).toMatchObject({ albumName: "Low Water", owner: account.uid, songs: ids });
    expect(ownAlbum).toMatchObject({ albumName: "Low Water", songs: ids });
    expect(jpegSizeOf(await reader.object(`covers/${albumID}.jpg`)).width).toBe(kPictureSide);
    for (const song of songs) {
      expect(song.data).toMatchObject({
        album: "Low Water",
        albumID,
        isInAlbum: true,
        genre: "Jazz",
        coverURL: album?.["coverURL"],
        featuredArtists: [],
      });
      await expect(reader.object(`covers/${song.id}.jpg`)).rejects.toThrow();
      const header = wavHeaderOf(await reader.object(`previews/${song.id}.wav`));
      expect(header).toMatchObject({ channels: 2, blockAlign: 4 });
      const seconds = header.dataLength / 4 / header.sampleRate;
      expect(seconds).toBeCloseTo(song.data["title"] === "Ebb" ? 2 : 3, 2);
    }
  });
});
