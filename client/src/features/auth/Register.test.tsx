import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { doc, type DocumentData, getDoc, signOut, Timestamp } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { kCleanPicture, kRecordedPicture, pictureFile } from "../../../test/pictures";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";

let server: SeededServer;
let Register: ComponentType;
let backend: typeof Backend;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    operator.setDoc("affiliateCodes/GOOD1", { canBeUsed: true, openAmountOfUses: 2 });
    operator.setDoc("affiliateCodes/OFF", { canBeUsed: false, openAmountOfUses: 5 });
    operator.setDoc("affiliateCodes/USEDUP", { canBeUsed: true, openAmountOfUses: 0 });
    const picture = join(operator.dataDir, "recorded.png");
    writeFileSync(picture, kRecordedPicture);
    operator.run(["moderation", "add", picture, "--adult", "VERY_LIKELY"]);
  });
  // This file's own server, with the codes and the recorded picture, before the page connects.
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  ({ default: Register } = await import("./Register"));
});

afterAll(async () => {
  await server.stop();
});

beforeEach(() => {
  sendBlobBodiesAsBytes();
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
});

interface Entries {
  name?: string;
  repassword?: string;
  picture?: File;
  artist?: { artistName: string; genre: string; code?: string; thenUncheck?: boolean };
}

const kPassword = "register-pass";

function stubAlert() {
  return vi.spyOn(window, "alert").mockImplementation(() => undefined);
}

/** Fills the form as a person would and presses "Register"; answers the e-mail used. */
async function register(entries: Entries = {}): Promise<string> {
  const email = `reg-${crypto.randomUUID()}@test.lyravine`;
  render(
    <MemoryRouter initialEntries={["/register"]}>
      <Routes>
        <Route path="/register" element={<Register />} />
        <Route path="/profile" element={<p>profile view</p>} />
        <Route path="/welcome-artist" element={<p>welcome view</p>} />
      </Routes>
    </MemoryRouter>,
  );
  const user = userEvent.setup({ delay: null });
  const type = (placeholder: string, text: string) =>
    user.type(screen.getByPlaceholderText(placeholder), text);
  await type("Username", "Ann_Lee");
  await type("Name", entries.name ?? "Ann Lee");
  await type("E-Mail", email);
  await type("Password", kPassword);
  await type("Re-Enter Password", entries.repassword ?? kPassword);
  if (entries.picture)
    await user.upload(screen.getByLabelText("Choose Profile Image"), entries.picture);
  const { artist } = entries;
  if (artist) {
    await user.click(screen.getByLabelText("Are you an Artist?"));
    if (artist.artistName) await type("Artist Name", artist.artistName);
    await user.selectOptions(screen.getByRole("combobox"), artist.genre);
    if (artist.code !== undefined) {
      await user.click(screen.getByLabelText("Do you have an Affiliate Code?"));
      await type("Affiliate Code", artist.code);
    }
    if (artist.thenUncheck) await user.click(screen.getByLabelText("Are you an Artist?"));
  }
  await user.click(screen.getByRole("button", { name: "Register" }));
  return email;
}

async function readBack(...path: string[]): Promise<DocumentData | undefined> {
  const [collection = "", ...rest] = path;
  return (await getDoc(doc(backend.db, collection, ...rest))).data();
}

function currentUid(): string {
  const uid = backend.auth.currentUser?.uid;
  if (!uid) throw new Error("nobody is signed in");
  return uid;
}

describe("Register", () => {
  it.each([
    ["NOPE", "Invalid affiliate code"],
    ["off", "Affiliate code disabled"],
    ["usedUp", "Code fully used"],
  ])("refuses the affiliate code %s with %j and creates no account", async (code, message) => {
    const alert = stubAlert();
    await register({ artist: { artistName: "Lee", genre: "Jazz", code } });
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith(message));
    expect(backend.auth.currentUser).toBeNull();
    expect(screen.getByRole("button", { name: "Register" })).toHaveProperty("disabled", false);
  });

  it("stops at differing passwords before anything is created", async () => {
    const alert = stubAlert();
    await register({ repassword: "something-else" });
    expect(alert).toHaveBeenCalledWith("Passwords do not match");
    expect(backend.auth.currentUser).toBeNull();
  });

  it("writes a listener's record with empty artist texts and goes to the profile", async () => {
    const email = await register({ name: "Ann LEE" });
    expect(await screen.findByText("profile view")).toBeTruthy();
    const uid = currentUid();
    // The service gives every new user record its library shortly after it is written.
    await vi.waitFor(async () => expect((await readBack("users", uid))?.libraryID).toBeTruthy());
    expect(await readBack("users", uid)).toEqual({
      libraryID: expect.any(String),
      uid,
      email,
      name: "Ann LEE",
      name_lower: "ann lee",
      username: "Ann_Lee",
      username_lower: "ann_lee",
      isArtist: false,
      artistName: "",
      artistName_lower: "",
      genre: "",
      pushEnabled: true,
      allowsBookingRequests: false,
      createdAt: expect.any(Timestamp),
      affiliateCode: null,
    });
    expect(await readBack("users", uid, "fan_of", uid)).toBeUndefined();
  });

  it("registers an artist with a code, a checked picture and the self support record", async () => {
    await register({
      picture: pictureFile(kCleanPicture),
      artist: { artistName: "Lee Sound", genre: "R&B", code: "good1  " },
    });
    expect(await screen.findByText("welcome view")).toBeTruthy();
    const uid = currentUid();
    const record = await readBack("users", uid);
    expect(record).toMatchObject({
      isArtist: true,
      artistName: "Lee Sound",
      artistName_lower: "lee sound",
      genre: "R&B",
      // Checked without the blanks, stored as typed.
      affiliateCode: "GOOD1  ",
      profileImageURL: expect.stringContaining("profileImages"),
    });
    const stored = await fetch(String(record?.["profileImageURL"]));
    expect(new Uint8Array(await stored.arrayBuffer())).toEqual(kCleanPicture);
    expect(await readBack("users", uid, "fan_of", uid)).toEqual({
      artistID: uid,
      became_fan_at: expect.any(Timestamp),
    });
  });

  it.each([
    ["without a genre", { artistName: "Lee", genre: "" }, true],
    ["who unchecks the artist box", { artistName: "Lee", genre: "Pop", thenUncheck: true }, false],
  ])("keeps an artist %s out of the welcome view", async (_, artist, isArtist) => {
    await register({ artist });
    expect(await screen.findByText("profile view")).toBeTruthy();
    const uid = currentUid();
    expect(await readBack("users", uid)).toMatchObject({
      isArtist,
      artistName: "Lee",
      genre: artist.genre,
    });
    expect(await readBack("users", uid, "fan_of", uid)).toBeUndefined();
  });

  it("writes no record when the picture is rejected", async () => {
    const alert = stubAlert();
    await register({ picture: pictureFile(kRecordedPicture) });
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith(
        "Bild kann nicht verwendet werden: Dieses Bild scheint unangemessene Inhalte zu enthalten.",
      ),
    );
    // The account exists and stays signed in, but without a record.
    expect(await readBack("users", currentUid())).toBeUndefined();
    expect(screen.queryByText("profile view")).toBeNull();
  });
});
