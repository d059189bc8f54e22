import {
  collection,
  getDocs,
  query,
  signInWithEmailAndPassword,
  signOut,
  where,
} from "@lyravine/sdk";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../../test/commits";
import { RouteShown } from "../../../test/RouteShown";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kArtist = { email: "create-artist@test.lyravine", password: "artist-pass" };
const kNoRecord = { email: "create-norecord@test.lyravine", password: "norecord-pass" };

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let CreateListeningParty: ComponentType;
let artistUid = "";

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    artistUid = operator.addUser(kArtist.email, kArtist.password);
    const noRecordUid = operator.addUser(kNoRecord.email, kNoRecord.password);
    operator.setDoc("songs/orphan", { songID: "orphan", artistID: noRecordUid, title: "Orphan" });
    operator.setDoc(`users/${artistUid}`, {
      uid: artistUid,
      name: "Nova",
      isArtist: true,
      genre: "Soul",
    });
    for (const [id, title] of [
      ["song-1", "Alpha"],
      ["song-2", "Beta"],
      ["song-3", "Gamma"],
    ]) {
      operator.setDoc(`songs/${id}`, { songID: id, artistID: artistUid, title, artist: "Nova" });
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  CreateListeningParty = (await import("./CreateListeningParty")).default;
});

afterAll(async () => {
  await server.stop();
});

let alerts: string[];

beforeEach(async () => {
  await signInWithEmailAndPassword(backend.auth, kArtist.email, kArtist.password);
  alerts = [];
  vi.spyOn(window, "alert").mockImplementation((text) => void alerts.push(String(text)));
});

afterEach(async () => {
  vi.restoreAllMocks();
  // Views close before the sign-out, so their listeners are not refused on the way out.
  cleanup();
  await signOut(backend.auth);
});

async function renderForm() {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={["/create-party"]}>
        <Routes>
          <Route path="/create-party" element={<CreateListeningParty />} />
          <Route path="*" element={<RouteShown />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Create Listening Party" });
}

function songs() {
  return within(screen.getByRole("group", { name: "Songs" }));
}

describe("CreateListeningParty", () => {
  it.each([
    ["nothing filled in", "", [], false, "Please enter a title."],
    ["a blank title", "   ", ["Alpha"], false, "Please enter a title."],
    ["no song", "Night", [], false, "Please select at least one song."],
    ["a paid party without price", "Night", ["Alpha"], true, "Enter a price."],
  ])("alerts for %s and writes nothing", async (_, title, picked, paid, alert) => {
    const user = userEvent.setup();
    await renderForm();
    await songs().findByRole("button", { name: "Alpha" });
    if (title !== "") await user.type(screen.getByLabelText("Stream Title"), title);
    for (const name of picked) await user.click(songs().getByRole("button", { name }));
    if (paid) await user.click(screen.getByLabelText("Free for all?"));
    const commits = recordCommits();
    await user.click(screen.getByRole("button", { name: "Create Party" }));
    expect(alerts).toEqual([alert]);
    expect(commits).toEqual([]);
  });

  it("queues the songs in click order and stores the party with its price and audience", async () => {
    const user = userEvent.setup();
    await renderForm();
    await user.type(screen.getByLabelText("Stream Title"), "Night Drive");
    await user.type(screen.getByLabelText("Promotion Text"), "Bring headphones");
    fireEvent.change(screen.getByLabelText("Start"), { target: { value: "2031-03-01T20:15" } });
    for (const name of ["Gamma", "Alpha", "Beta", "Beta"]) {
      await user.click(await songs().findByRole("button", { name }));
    }
    expect(songs().getByRole("button", { name: "Gamma" }).ariaPressed).toBe("true");
    expect(songs().getByRole("button", { name: "Beta" }).ariaPressed).toBe("false");

    await user.click(screen.getByLabelText("Free for all?"));
    expect(screen.getByText("We take 15% of the entry fee.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Price"), { target: { value: "7.5" } });
    await user.click(screen.getByLabelText("Allow more than 100 people?"));
    expect(screen.getByLabelText("Up to 500")).toHaveProperty("checked", true);
    expect(screen.getByText("This option costs 8€.")).toBeTruthy();
    await user.click(screen.getByLabelText("Up to 1000"));
    expect(screen.getByText("This option costs 11€.")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Create Party" }));
    expect((await screen.findByTestId("route")).textContent).toBe("/");
    expect(alerts).toEqual(["Party created successfully"]);

    const stored = await getDocs(
      query(collection(backend.db, "listeningParties"), where("artistID", "==", artistUid)),
    );
    const party = stored.docs
      .map((entry) => entry.data() ?? {})
      .find((data) => data["title"] === "Night Drive");
    expect(party).toMatchObject({
      trackIds: ["song-3", "song-1"],
      promotionText: "Bring headphones",
      freeForAll: false,
      price: 7.5,
      peopleMax: 1000,
      status: "scheduled",
      genre: "Soul",
      genre_lower: "soul",
    });
    const start = party?.["partyDate"] as { toMillis(): number };
    expect(start.toMillis()).toBe(new Date(2031, 2, 1, 20, 15).getTime());
  });

  it("cannot create without the user's record, and alerts nothing", async () => {
    const user = userEvent.setup();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await signInWithEmailAndPassword(backend.auth, kNoRecord.email, kNoRecord.password);
    await renderForm();
    await user.type(screen.getByLabelText("Stream Title"), "Nobody's party");
    await user.click(await songs().findByRole("button", { name: "Orphan" }));
    const commits = recordCommits();
    await user.click(screen.getByRole("button", { name: "Create Party" }));
    expect(alerts).toEqual([]);
    expect(commits).toEqual([]);
    expect(logged).toHaveBeenCalledWith("❌ Party creation error:", expect.any(Error));
  });
});
