import { signInWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as ArtistDashboard from "../../services/artistDashboard";

const kEmail = "dashboard-artist@test.lyravine";
const kPassword = "dashboard-pass";

let server: SeededServer;
let TopSongs: ComponentType;
let backend: typeof Backend;
let context: typeof AuthContext;
let figures: typeof ArtistDashboard;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const uid = operator.addUser(kEmail, kPassword);
    const user = `users/${uid}`;
    // Support records as the service writes them; one without a tier is a plain fan.
    operator.setDoc(`${user}/fans/f1`, { tier: "fan" });
    operator.setDoc(`${user}/fans/f2`, {});
    operator.setDoc(`${user}/fans/f3`, { tier: "premium" });
    // The self support record lies under fan_of and never counts.
    operator.setDoc(`${user}/fan_of/${uid}`, { artistID: uid });
    operator.setDoc(`${user}/songs/s1`, { title: "Early", streams: 3 });
    operator.setDoc(`${user}/songs/s2`, { title: "Unheard" });
    operator.setDoc(`${user}/songs/s3`, { title: "Hit", streams: 10 });
    operator.setDoc(`${user}/songs/s4`, { title: "Late", streams: 3 });
    operator.setDoc(`${user}/songs/s1/saved_by/a`, {});
    operator.setDoc(`${user}/songs/s1/saved_by/b`, {});
    operator.setDoc(`${user}/songs/s3/saved_by/a`, {});
    operator.setDoc(`${user}/songs/s3/playlists_from/b`, {});
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  context = await import("../../context/AuthContext");
  figures = await import("../../services/artistDashboard");
  ({ default: TopSongs } = await import("./TopSongs"));
  await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderDashboard() {
  const { AuthProvider } = context;
  render(
    <AuthProvider>
      <TopSongs />
    </AuthProvider>,
  );
}

function figure(caption: string): string {
  return screen.getByText(caption).previousElementSibling?.textContent ?? "";
}

describe("TopSongs", () => {
  it("counts fans and premium fans and estimates the revenue", async () => {
    renderDashboard();
    await screen.findByText("€4.11");
    expect(figure("Fans (€0.635)")).toBe("2");
    expect(figure("Premium (€2.84)")).toBe("1");
    expect(figure("Estimated monthly Revenue")).toBe("€4.11");
  });

  it("ranks songs by streams, keeping the read order of equal ones", async () => {
    renderDashboard();
    await screen.findByText("Hit");
    const rows = screen.getAllByRole("listitem").map((row) => row.textContent);
    expect(rows).toEqual([
      "#1Hit10 Streams1 Saved1 Playlists",
      "#2Early3 Streams2 Saved0 Playlists",
      "#3Late3 Streams0 Saved0 Playlists",
      "#4Unheard0 Streams0 Saved0 Playlists",
    ]);
  });

  it("alerts when the payout dashboard cannot be loaded and closes its tab", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const tab = { close: vi.fn(), location: { href: "" } };
    vi.spyOn(window, "open").mockReturnValue(tab as unknown as Window);
    renderDashboard();
    const button = await screen.findByRole("button", { name: "Open Dashboard" });
    await userEvent.click(button);
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith("Fehler beim Laden des Dashboards."));
    expect(tab.close).toHaveBeenCalled();
    expect(within(button).getByText("Open Dashboard")).toBeTruthy();
    expect(button).toHaveProperty("disabled", false);
  });

  it.each([
    [[], "0.00"],
    [[{ tier: "premium" }], "2.84"],
    [[{}], "0.64"],
    [[{ tier: "premium" }, { tier: "fan" }], "3.48"],
  ])("shows the revenue of %j as %s", (records, revenue) => {
    const { revenueCents } = figures.supportFiguresOf(records);
    expect((revenueCents / 100).toFixed(2)).toBe(revenue);
  });
});
