import { deleteDoc, doc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

const kFanEmail = "live-profile-fan@test.lyravine";
const kPassword = "live-profile-pass";
const kSlowServer = { timeout: 15000, interval: 100 };

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;
let ArtistProfile: ComponentType;
let fan: string;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    fan = operator.addUser(kFanEmail, kPassword);
    operator.setDoc("users/star", { uid: "star", name: "Star", isArtist: true });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: ArtistProfile } = await import("./ArtistProfile"));
});

afterAll(async () => {
  await signOut(backend.auth);
  await server.stop();
});

/** Writes the fan's support record for Star as the payment service would, while it is down. */
function recordSupport(fields: object): Promise<void> {
  return server.whileStopped((operator) => operator.setDoc(`users/${fan}/fan_of/star`, fields));
}

function supportButtons(): string[] {
  const header = screen.getByRole("banner");
  return within(header)
    .getAllByRole("button")
    .map((button) => button.textContent ?? "")
    .filter((label) => !["▶ Play", "Follow", "⋯"].includes(label));
}

describe("the profile's support state", () => {
  it("follows the support record live while the page is open", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    render(
      <auth.AuthProvider>
        <player.PlayerProvider>
          <MemoryRouter initialEntries={["/user/star"]}>
            <Routes>
              <Route path="/user/:id" element={<ArtistProfile />} />
            </Routes>
          </MemoryRouter>
        </player.PlayerProvider>
      </auth.AuthProvider>,
    );
    await screen.findByRole("heading", { name: "Star" });
    expect(supportButtons()).toEqual(["Become a Fan for 1€"]);

    await recordSupport({ tier: "fan" });
    await vi.waitFor(
      () => expect(supportButtons()).toEqual(["Upgrade to Premium", "Cancel Membership"]),
      kSlowServer,
    );
    expect(screen.getByRole("button", { name: "You're Close." })).toBeTruthy();

    await recordSupport({ tier: "premium" });
    await vi.waitFor(() => expect(supportButtons()).toEqual(["Manage Membership"]), kSlowServer);
    expect(screen.getByRole("button", { name: "You're Inside the Inner Circle." })).toBeTruthy();

    await deleteDoc(doc(backend.db, "users", fan, "fan_of", "star"));
    await vi.waitFor(() => expect(supportButtons()).toEqual(["Become a Fan for 1€"]), kSlowServer);
    expect(screen.getByRole("button", { name: "Inner Circle Access" })).toBeTruthy();
  });
});
