import {
  createApp,
  doc,
  type Documents,
  getAuth,
  getDoc,
  getDocuments,
  signInWithEmailAndPassword,
  signOut,
  updateDoc,
} from "@lyravine/sdk";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { RouteShown } from "../../../../test/RouteShown";
import { SeededServer } from "../../../../test/server";
import type * as Backend from "../../../backend";
import type * as AuthContext from "../../../context/AuthContext";
import type * as PartyAudio from "../../../player/partyAudio";
import type * as PageReload from "../../../utils/pageReload";
import type * as AppVoice from "../../../voice/appVoice";
import { hoursFromNow, seedParty } from "../testing/partyFixtures";

const kHost = { email: "live-view-host@test.lyravine", password: "host-pass" };
const kGuest = { email: "live-view-guest@test.lyravine", password: "guest-pass" };

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let audio: typeof PartyAudio;
let pageReload: typeof PageReload;
let appVoice: typeof AppVoice;
let ListeningPartyLive: ComponentType;
let hostDb: Documents;
let guestUid = "";

/** A record time `seconds` ago, in the typed form the operator writes. */
function secondsAgo(seconds: number): { $timestamp: number } {
  return { $timestamp: Math.round((Date.now() - seconds * 1000) * 1000) };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const hostUid = operator.addUser(kHost.email, kHost.password);
    guestUid = operator.addUser(kGuest.email, kGuest.password);
    operator.setDoc(`users/${hostUid}`, { uid: hostUid, name: "Nova", isArtist: true });
    operator.setDoc(`users/${guestUid}`, { uid: guestUid, name: "Lee", isArtist: false });
    for (const [id, title] of [
      ["s1", "First"],
      ["s2", "Second"],
    ]) {
      operator.setDoc(`songs/${id}`, {
        songID: id,
        artistID: hostUid,
        title,
        artist: "Nova Reyes",
        songURL: `https://audio.example.com/${id}.wav`,
        duration: 200,
      });
    }
    const live = { status: "live", partyDate: hoursFromNow(-1), playbackState: "playing" };
    seedParty(operator, "ended", hostUid, { status: "ended" });
    // The song at index 1 no longer exists: the header must still name the song that plays.
    seedParty(operator, "mid-song", hostUid, {
      ...live,
      trackIds: ["s1", "gone", "s2"],
      currentTrackIndex: 2,
      trackStartedAt: secondsAgo(65),
    });
    seedParty(operator, "hosted", hostUid, {
      ...live,
      trackIds: ["s1", "s2"],
      trackStartedAt: secondsAgo(20),
    });
    operator.setDoc(`listeningParties/mid-song/participants/${guestUid}`, {
      role: "fan",
      canSpeak: false,
      handRaised: false,
      joinedAt: hoursFromNow(-0.1),
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../../backend");
  auth = await import("../../../context/AuthContext");
  audio = await import("../../../player/partyAudio");
  pageReload = await import("../../../utils/pageReload");
  appVoice = await import("../../../voice/appVoice");
  ListeningPartyLive = (await import("./ListeningPartyLive")).default;
  // The host's own connection, writing while the page shows a guest.
  const hostApp = createApp({ serviceUrl: server.url });
  await signInWithEmailAndPassword(getAuth(hostApp), kHost.email, kHost.password);
  hostDb = getDocuments(hostApp);
});

afterAll(async () => {
  await server.stop();
});

let alerts: string[];

beforeEach(() => {
  alerts = [];
  vi.spyOn(window, "alert").mockImplementation((text) => void alerts.push(String(text)));
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockReturnValue(undefined);
});

afterEach(async () => {
  // Views close before the sign-out, so their listeners are not refused on the way out, and
  // before the media stubs go, since closing stops the party's audio.
  cleanup();
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

async function openAs(account: { email: string; password: string }, partyId: string) {
  await signInWithEmailAndPassword(backend.auth, account.email, account.password);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[`/party/${partyId}/live`]}>
        <Routes>
          <Route path="/party/:partyId/live" element={<ListeningPartyLive />} />
          <Route path="*" element={<RouteShown />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

function controls(): string[] {
  const panel = document.querySelector(".party-live-playback");
  return [...(panel?.querySelectorAll("button") ?? [])].map((button) => button.textContent);
}

function hostWrites(partyId: string, fields: Record<string, unknown>): Promise<void> {
  return updateDoc(doc(hostDb, "listeningParties", partyId), fields);
}

async function storedParty(partyId: string) {
  return (await getDoc(doc(hostDb, "listeningParties", partyId))).data() ?? {};
}

describe("ListeningPartyLive", () => {
  it("leaves a party that had ended before it opened", async () => {
    const reload = vi.spyOn(pageReload, "reloadAtRoot").mockImplementation(() => undefined);
    const stop = vi.spyOn(audio.partyAudio, "stop");
    const leave = vi.spyOn(appVoice.voiceService, "leave");
    await openAs(kGuest, "ended");
    await vi.waitFor(() => expect(alerts).toEqual(["Stream has ended."]));
    expect(leave).toHaveBeenCalled();
    expect(stop).toHaveBeenCalled();
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("plays a late guest's song mid-song, goes on when cancelled and leaves when ended", async () => {
    const reload = vi.spyOn(pageReload, "reloadAtRoot").mockImplementation(() => undefined);
    const play = vi.spyOn(audio.partyAudio, "play");
    await openAs(kGuest, "mid-song");

    expect(await screen.findByText("Second")).toBeTruthy();
    expect(screen.getByText("1 listening")).toBeTruthy();
    expect(screen.getByText("0:00 / 0:00")).toBeTruthy();
    await vi.waitFor(() =>
      expect(controls()).toEqual(["Add Song to Library", "React to Song", "Follow"]),
    );
    await vi.waitFor(() => expect(play).toHaveBeenCalledTimes(1));
    const [address, positionAt] = play.mock.calls[0] ?? [];
    expect(address).toBe("https://audio.example.com/s2.wav");
    expect(positionAt?.()).toBeGreaterThan(64);
    expect(positionAt?.()).toBeLessThan(75);
    expect(await screen.findByText(/^1:[01]\d \/ 3:20$/)).toBeTruthy();

    await hostWrites("mid-song", { status: "cancelled" });
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(alerts).toEqual([]);
    expect(play).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Second")).toBeTruthy();

    const stop = vi.spyOn(audio.partyAudio, "stop");
    await hostWrites("mid-song", { status: "ended", playbackState: "idle" });
    await vi.waitFor(() => expect(alerts).toEqual(["Stream has ended."]));
    expect(stop).toHaveBeenCalled();
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("lets the host pause, resume where the pause left off and stop the stream", async () => {
    const user = userEvent.setup();
    const reload = vi.spyOn(pageReload, "reloadAtRoot").mockImplementation(() => undefined);
    const play = vi.spyOn(audio.partyAudio, "play");
    const pause = vi.spyOn(audio.partyAudio, "pause");
    await openAs(kHost, "hosted");
    await vi.waitFor(() =>
      expect(controls()).toEqual([
        "Pause",
        "Next Song",
        "Previous Song",
        "Show Songs",
        "Stop Stream",
      ]),
    );
    await vi.waitFor(() => expect(play).toHaveBeenCalledTimes(1));

    await user.click(screen.getByRole("button", { name: "Pause" }));
    await screen.findByRole("button", { name: "Resume" });
    // The audio follows the record in an effect, which may run after the label has changed.
    await vi.waitFor(() => expect(pause).toHaveBeenCalled());
    const paused = await storedParty("hosted");
    const playedMs =
      (paused["pausedAt"] as { toMillis(): number }).toMillis() -
      (paused["trackStartedAt"] as { toMillis(): number }).toMillis();

    await user.click(screen.getByRole("button", { name: "Resume" }));
    await screen.findByRole("button", { name: "Pause" });
    await vi.waitFor(() => expect(play).toHaveBeenCalledTimes(2));
    const resumedAt = play.mock.calls[1]?.[1]?.() ?? 0;
    expect(Math.abs(resumedAt - playedMs / 1000)).toBeLessThan(2);

    await user.click(screen.getByRole("button", { name: "Show Songs" }));
    expect(screen.getByRole("heading", { name: "Song Queue" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: /Second/ }));
    await vi.waitFor(async () =>
      expect(await storedParty("hosted")).toMatchObject({ currentTrackIndex: 1, isPaused: false }),
    );

    vi.spyOn(window, "confirm").mockReturnValue(true);
    await user.click(screen.getByRole("button", { name: "Stop Stream" }));
    await vi.waitFor(() => expect(screen.getByTestId("route").textContent).toBe("/"));
    expect(alerts).toEqual(["Stream stopped successfully"]);
    expect(reload).not.toHaveBeenCalled();
    expect(await storedParty("hosted")).toMatchObject({ status: "ended", playbackState: "idle" });
  });
});
