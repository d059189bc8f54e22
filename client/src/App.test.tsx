import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import App from "./App";
import { AuthProvider } from "./context/AuthContext";
import { PlayerProvider } from "./player/PlayerContext";

function renderApp() {
  render(
    <AuthProvider>
      <PlayerProvider>
        <App />
      </PlayerProvider>
    </AuthProvider>,
  );
}

describe("App", () => {
  it.each([
    ["no grant", {}],
    ["an expired grant", { access_granted: "true", access_expires: String(Date.now() - 1) }],
    ["a non-numeric expiry", { access_granted: "true", access_expires: "never" }],
  ])("shows only the gate for %s and clears both keys", async (_, stored) => {
    for (const [key, value] of Object.entries(stored)) sessionStorage.setItem(key, value);
    renderApp();
    expect(await screen.findByRole("heading", { name: "Password protected" })).toBeTruthy();
    // The keys are cleared by an effect after the gate renders.
    await waitFor(() => expect(sessionStorage.getItem("access_granted")).toBeNull());
    expect(sessionStorage.getItem("access_expires")).toBeNull();
  });

  it("opens the routes within a valid grant: signed out, home leads to the sign-in view", async () => {
    sessionStorage.setItem("access_granted", "true");
    sessionStorage.setItem("access_expires", String(Date.now() + 60_000));
    window.location.hash = "#/";
    renderApp();
    expect(await screen.findByPlaceholderText("Passwort")).toBeTruthy();
    expect(window.location.hash).toBe("#/login");
    expect(screen.queryByText("Password protected")).toBeNull();
  });
});
