import { createUserWithEmailAndPassword, serverTimestamp } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import { createAlbum, newAlbumRecord } from "../../services/albums";
import { writeNewUserRecord } from "../../services/users";

import { emptySongForm, kMaxAudioBytes, nextAlbumSongForm, type SongForm } from "./songForm";
import UploadNextSongWrapper from "./UploadNextSongWrapper";
import UploadWrapper from "./UploadWrapper";

let uid = "";

beforeAll(async () => {
  const email = `uploader-${crypto.randomUUID()}@t.lv`;
  uid = (await createUserWithEmailAndPassword(auth, email, "upload-pass")).user.uid;
  await writeNewUserRecord({
    uid,
    email,
    name: "Mia",
    name_lower: "mia",
    username: "mia",
    username_lower: "mia",
    isArtist: true,
    artistName: "Mia Waves",
    artistName_lower: "mia waves",
    genre: "Pop",
    pushEnabled: true,
    allowsBookingRequests: false,
    createdAt: serverTimestamp(),
    affiliateCode: null,
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

function stubAlert() {
  return vi.spyOn(window, "alert").mockImplementation(() => undefined);
}

/** Renders the route and waits for its form: nothing shows before the first auth state. */
async function renderAt(path: string) {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/upload" element={<UploadWrapper />} />
          <Route path="/upload-album/:albumID/add-song" element={<UploadNextSongWrapper />} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
  await screen.findByRole("button", { name: /^(Upload Song|Add Song)$/ });
}

function audioOf(bytes: number, type = "audio/wav"): File {
  return new File([new Uint8Array(bytes)], `take-${bytes}.wav`, { type });
}

async function fillRequiredTexts(user: ReturnType<typeof userEvent.setup>) {
  await user.type(screen.getByLabelText("Song Title"), "Low Tide");
  await user.type(screen.getByLabelText("Written by"), "Mia");
  await user.type(screen.getByLabelText("Produced by"), "Ben");
}

describe("song form", () => {
  it("opens with the artist's name, the first genre and the optional fields hidden", async () => {
    const user = userEvent.setup();
    await renderAt("/upload");
    expect(await screen.findByDisplayValue("Mia Waves")).toHaveProperty("readOnly", true);
    expect(screen.getByLabelText("Genre")).toHaveProperty("value", "Acoustic");
    const optional = [
      ["Any Features?", () => screen.queryByLabelText("Featured Artist(s)")],
      ["Uses Samples", () => screen.queryByLabelText("Used Samples")],
      ["Add Lyrics?", () => screen.queryByPlaceholderText("Enter song lyrics...")],
    ] as const;
    for (const [box, field] of optional) {
      expect(field()).toBeNull();
      await user.click(screen.getByLabelText(box));
      expect(field()).not.toBeNull();
    }
  });

  it("refuses audio over 20 MiB and keeps the previous choice", async () => {
    const alert = stubAlert();
    const user = userEvent.setup();
    await renderAt("/upload");
    const chooser = screen.getByLabelText("Choose Audio");
    await user.upload(chooser, audioOf(kMaxAudioBytes));
    expect(screen.getByText(`Chosen: take-${kMaxAudioBytes}.wav ✅`)).toBeTruthy();
    await user.upload(chooser, audioOf(kMaxAudioBytes + 1));
    expect(alert).toHaveBeenCalledWith("File must be under 20MB");
    expect(screen.getByText(`Chosen: take-${kMaxAudioBytes}.wav ✅`)).toBeTruthy();
  });

  it("asks for both files before it uploads, and for the texts before that", async () => {
    const alert = stubAlert();
    const user = userEvent.setup();
    await renderAt("/upload");
    const submit = screen.getByRole("button", { name: "Upload Song" });
    await user.click(submit);
    expect(alert).not.toHaveBeenCalled();
    await fillRequiredTexts(user);
    await user.click(submit);
    await user.upload(screen.getByLabelText("Choose Audio"), audioOf(1024));
    await user.click(submit);
    expect(alert.mock.calls).toEqual([
      ["Please select song and cover files"],
      ["Please select song and cover files"],
    ]);
  });

  it("loses what was typed when the view switches to the album form and back", async () => {
    const user = userEvent.setup();
    await renderAt("/upload");
    await user.type(screen.getByLabelText("Song Title"), "Gone");
    await user.click(screen.getByRole("button", { name: "Album" }));
    expect(screen.getByRole("heading", { name: "Upload Album" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Song" }));
    expect(screen.getByLabelText("Song Title")).toHaveProperty("value", "");
  });
});

describe("album form", () => {
  it("asks for a cover", async () => {
    const alert = stubAlert();
    const user = userEvent.setup();
    await renderAt("/upload");
    await user.click(screen.getByRole("button", { name: "Album" }));
    await user.type(screen.getByLabelText("Album Name"), "Tides");
    await user.click(screen.getByRole("button", { name: "Create Album" }));
    expect(alert).toHaveBeenCalledWith("Please provide all fields");
  });
});

describe("add-song form", () => {
  it("for an unknown album shows no name and does nothing on submit", async () => {
    const alert = stubAlert();
    const user = userEvent.setup();
    await renderAt("/upload-album/no-such-album/add-song");
    await screen.findByDisplayValue("Mia Waves");
    expect(screen.getByRole("heading").textContent).toBe("Add Song to Album: ...");
    await fillRequiredTexts(user);
    await user.click(screen.getByRole("button", { name: "Add Song" }));
    expect(alert).not.toHaveBeenCalled();
  });

  it("takes the album's genre and checks the audio before it uploads", async () => {
    const albumID = crypto.randomUUID();
    const album = { albumID, albumName: "Tides", artist: "Mia W.", genre: "Jazz", coverURL: "c" };
    await createAlbum(newAlbumRecord({ ...album, owner: uid }));
    const alert = stubAlert();
    const user = userEvent.setup({ applyAccept: false });
    await renderAt(`/upload-album/${albumID}/add-song`);
    const heading = await screen.findByRole("heading", { name: "Add Song to Album: Tides" });
    const form = heading.closest("form");
    if (!form) throw new Error("no form");
    expect(within(form).getByLabelText("Genre")).toHaveProperty("value", "Jazz");
    expect(within(form).queryByLabelText("Album (optional)")).toBeNull();
    await fillRequiredTexts(user);
    await user.click(screen.getByRole("button", { name: "Add Song" }));
    await user.upload(screen.getByLabelText("Choose Audio"), audioOf(64, "text/plain"));
    await user.click(screen.getByRole("button", { name: "Add Song" }));
    expect(alert.mock.calls).toEqual([["Please select a song file"], ["Invalid audio file"]]);
  });
});

describe("nextAlbumSongForm", () => {
  const previous: SongForm = {
    ...emptySongForm("Mia"),
    featured: true,
    featuredArtists: "Kai",
    title: "One",
    genre: "Soul",
    writtenBy: "Mia",
    producedBy: "Ben",
    samplesUsed: true,
    usedSamples: "Amen break",
    copyrightsDeclared: true,
    freeForAll: true,
    explicit: true,
    lyricsOn: true,
    lyrics: "la la",
  };

  it("clears the title, the samples and the declarations and keeps the rest", () => {
    expect(nextAlbumSongForm(previous)).toEqual({
      ...previous,
      title: "",
      samplesUsed: false,
      usedSamples: "",
      copyrightsDeclared: false,
      freeForAll: false,
    });
  });
});
