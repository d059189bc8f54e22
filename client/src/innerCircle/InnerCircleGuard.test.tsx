import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import type { ComponentType, ReactNode } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import type * as AuthContext from "../context/AuthContext";

import type * as Routing from "./innerCircle.routes";

const kPassword = "inner-circle-pass";
const kSlowServer = { timeout: 15000, interval: 100 };
const kPeople = ["artist", "premium", "plain"] as const;
type Person = (typeof kPeople)[number];

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let routing: typeof Routing;
let InnerCircleGuard: ComponentType<{ children: ReactNode }>;
const uids = {} as Record<Person, string>;

const emailOf = (person: Person) => `guard-${person}@test.lyravine`;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const person of kPeople) uids[person] = operator.addUser(emailOf(person), kPassword);
    operator.setDoc(`users/${uids.artist}`, { uid: uids.artist, name: "Nova", isArtist: true });
    operator.setDoc(`users/${uids.artist}/fans/${uids.premium}`, { tier: "premium" });
    operator.setDoc(`users/${uids.artist}/fans/${uids.plain}`, { tier: "fan" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  auth = await import("../context/AuthContext");
  routing = await import("./innerCircle.routes");
  ({ InnerCircleGuard } = await import("./InnerCircleGuard"));
});

afterEach(async () => {
  await signOut(backend.auth);
});

afterAll(async () => {
  await server.stop();
});

function WhereAmI() {
  const { pathname, search } = useLocation();
  return <p data-testid="where">{`${pathname}${search}`}</p>;
}

function renderGuarded(path: string) {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="/inner-circle/:artistId/*"
            element={
              <InnerCircleGuard>
                <p>inside</p>
              </InnerCircleGuard>
            }
          />
          <Route path="*" element={<WhereAmI />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** The seven routes, each with its parameters filled in. */
function innerCirclePaths(): string[] {
  return routing.kInnerCircleRoutes.map(({ path }) =>
    path.replace(":artistId", uids.artist).replace(":dropId", "drop-1"),
  );
}

function renderRoute(path: string) {
  return render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          {routing.kInnerCircleRoutes.map((route) => (
            <Route key={route.path} path={route.path} element={route.view} />
          ))}
          <Route path="*" element={<WhereAmI />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** Writes the fan's support record as the payment service would, while it is down. */
function recordSupport(person: Person, tier: string): Promise<void> {
  return server.whileStopped((operator) =>
    operator.setDoc(`users/${uids.artist}/fans/${uids[person]}`, { tier }),
  );
}

describe("InnerCircleGuard", () => {
  it.each([
    ["the artist", "artist", "inside"],
    ["a premium fan", "premium", "inside"],
    ["a plain fan", "plain", "Premium only"],
  ] as const)("lets in %s: %s", async (_, person, shown) => {
    await signInWithEmailAndPassword(backend.auth, emailOf(person), kPassword);
    renderGuarded(`/inner-circle/${uids.artist}`);
    expect(await screen.findByText(shown, {}, kSlowServer)).toBeTruthy();
  });

  it("shows the denial with the way back to the artist", async () => {
    await signInWithEmailAndPassword(backend.auth, emailOf("plain"), kPassword);
    renderGuarded(`/inner-circle/${uids.artist}/diary`);
    expect(await screen.findByText("Checking access…")).toBeTruthy();
    await screen.findByText("Premium only", {}, kSlowServer);
    expect(screen.getByText("Diese Inhalte sind nur für Premium Fans verfügbar.")).toBeTruthy();
    screen.getByRole("button", { name: "Zurück zum Artist" }).click();
    expect((await screen.findByTestId("where")).textContent).toBe(`/user/${uids.artist}`);
  });

  it("keeps the artist's own hub open without any support record", async () => {
    await signInWithEmailAndPassword(backend.auth, emailOf("artist"), kPassword);
    renderGuarded(`/inner-circle/${uids.artist}/drops/upload`);
    // The owner is decided without a check: no "Checking access…" first.
    expect(await screen.findByText("inside")).toBeTruthy();
  });

  it("sends a signed-out visitor of every route to the sign-in view with the way back", async () => {
    for (const path of innerCirclePaths()) {
      const { unmount } = renderRoute(path);
      expect((await screen.findByTestId("where")).textContent).toBe(
        `/login?next=${encodeURIComponent(path)}`,
      );
      unmount();
    }
  });

  it("shuts a plain fan out of every route", async () => {
    await signInWithEmailAndPassword(backend.auth, emailOf("plain"), kPassword);
    for (const path of innerCirclePaths()) {
      const { unmount } = renderRoute(path);
      expect(await screen.findByText("Premium only", {}, kSlowServer)).toBeTruthy();
      unmount();
    }
  });

  it("follows the support record live: a premium fan downgraded while inside is shut out", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    await signInWithEmailAndPassword(backend.auth, emailOf("plain"), kPassword);
    renderGuarded(`/inner-circle/${uids.artist}`);
    await screen.findByText("Premium only", {}, kSlowServer);

    await recordSupport("plain", "premium");
    await screen.findByText("inside", {}, kSlowServer);

    await recordSupport("plain", "fan");
    await screen.findByText("Premium only", {}, kSlowServer);
    expect(screen.queryByText("inside")).toBeNull();
  });
});
