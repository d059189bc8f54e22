import { createUserWithEmailAndPassword, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { auth } from "../backend";
import { AuthProvider } from "../context/AuthContext";
import { PlayerProvider } from "../player/PlayerContext";

import { AppRoutes } from "./AppRoutes";

function Location() {
  const location = useLocation();
  return <output data-testid="location">{location.pathname}</output>;
}

function renderAt(path: string) {
  render(
    <AuthProvider>
      <PlayerProvider>
        <MemoryRouter initialEntries={[path]}>
          <AppRoutes />
          <Location />
        </MemoryRouter>
      </PlayerProvider>
    </AuthProvider>,
  );
}

async function settlesAt(path: string) {
  await screen.findByText(path, { selector: "output" });
}

afterEach(async () => {
  await signOut(auth);
});

describe("routes signed out", () => {
  it.each([
    ["/", "/login"],
    ["/feed", "/login"],
    ["/welcome-artist", "/login"],
    ["/notifications", "/login"],
    ["/notifications/1", "/login"],
    ["/broadcasts", "/login"],
    ["/communities/beats", "/login"],
    ["/upload-beat", "/login"],
  ])("%s leads to %s", async (start, end) => {
    renderAt(start);
    await settlesAt(end);
    expect(await screen.findByPlaceholderText("Passwort")).toBeTruthy();
  });

  it("opens the unguarded dashboard inside the frame", async () => {
    renderAt("/dashboard");
    expect(await screen.findByRole("button", { name: "Login" })).toBeTruthy();
    expect(screen.getByRole("main")).toBeTruthy();
    expect(screen.getByTestId("location").textContent).toBe("/dashboard");
    expect(await screen.findByRole("heading", { name: "Willkommen im Dashboard 🎉" })).toBeTruthy();
  });

  it.each([
    ["/success", "Payment successful 🎉"],
    ["/stripe-success", "Payment successful 🎉"],
    ["/connections/nobody/fans", "Fans"],
  ])("opens %s without a guard", async (path, text) => {
    renderAt(path);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByTestId("location").textContent).toBe(path);
  });

  it("renders neither view nor frame for an unknown location", async () => {
    renderAt("/no-such-view");
    await settlesAt("/no-such-view");
    expect(screen.queryByRole("navigation")).toBeNull();
    expect(screen.queryByRole("main")).toBeNull();
  });
});

describe("routes signed in", () => {
  it.each([
    ["/", "/feed"],
    ["/login", "/feed"],
    ["/feed", "/feed"],
  ])("%s leads to %s", async (start, end) => {
    await createUserWithEmailAndPassword(
      auth,
      `routes-${crypto.randomUUID()}@test.lyravine`,
      "pass-1234",
    );
    renderAt(start);
    await settlesAt(end);
    expect(await screen.findByRole("heading", { name: "Feed" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Logout" })).toBeTruthy();
  });
});

describe("community routes signed in", () => {
  // One account for all cases: the shared service throttles sign-ups per address.
  const email = `community-routes-${crypto.randomUUID()}@test.lyravine`;
  beforeAll(async () => {
    await createUserWithEmailAndPassword(auth, email, "pass-1234");
    await signOut(auth);
  });

  // Fixed segments under /communities open their own views, never a swipe view of that name.
  // (The chat list listens live, which this file's connection cannot; its own tests open it.)
  it.each([
    ["/communities", "Communities"],
    ["/communities/matches", "Matches"],
    ["/communities/beats", "Beats"],
    ["/communities/producers", "Producers"],
    ["/communities/create/writers", "Create writers Profile"],
  ])("%s shows %s", async (path, heading) => {
    await signInWithEmailAndPassword(auth, email, "pass-1234");
    renderAt(path);
    expect(await screen.findByRole("heading", { name: heading })).toBeTruthy();
    expect(screen.getByTestId("location").textContent).toBe(path);
  });
});
