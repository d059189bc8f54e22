import { deleteDoc, doc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { Link, MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, beforeAll, describe, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

const kFanEmail = "return-fan@test.lyravine";
const kPassword = "return-pass";

/**
 * A live connection that never opens, as behind a proxy that drops WebSockets: no listener ever
 * reports, so whatever the page shows after a change it read itself.
 */
class SilentSocket {
  onopen: (() => void) | null = null;
  onmessage: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  readonly readyState = 0;
  send(): void {}
  close(): void {}
}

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
  vi.stubGlobal("WebSocket", SilentSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: ArtistProfile } = await import("./ArtistProfile"));
});

afterAll(async () => {
  await signOut(backend.auth);
  await server.stop();
});

describe("returning from a checkout", () => {
  it("reads the support record again on every visit of an address with success=true", async () => {
    const user = userEvent.setup();
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    render(
      <auth.AuthProvider>
        <player.PlayerProvider>
          <MemoryRouter initialEntries={["/user/star"]}>
            {/* Where the checkout's page sends the viewer back to. */}
            <Link to="/user/star?success=true">Return</Link>
            <Routes>
              <Route path="/user/:id" element={<ArtistProfile />} />
            </Routes>
          </MemoryRouter>
        </player.PlayerProvider>
      </auth.AuthProvider>,
    );
    await screen.findByRole("button", { name: "Become a Fan for 1€" });

    // The checkout's payment arrives at the service while the page waits.
    await server.whileStopped((operator) => {
      operator.setDoc(`users/${fan}/fan_of/star`, { tier: "fan" });
    });

    await user.click(screen.getByRole("link", { name: "Return" }));
    await screen.findByRole("button", { name: "Cancel Membership" });
    screen.getByRole("button", { name: "Upgrade to Premium" });

    // The same address once more, after the membership ended: the record is gone, so is the fan.
    await deleteDoc(doc(backend.db, "users", fan, "fan_of", "star"));
    await user.click(screen.getByRole("link", { name: "Return" }));
    await screen.findByRole("button", { name: "Become a Fan for 1€" });
  });
});
