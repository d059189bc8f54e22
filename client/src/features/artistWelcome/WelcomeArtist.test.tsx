import { createUserWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import { watchFunctionCalls } from "../payments/testing/functionCalls";

import WelcomeArtist from "./WelcomeArtist";

function renderWelcome() {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={["/welcome-artist"]}>
        <Routes>
          <Route path="/welcome-artist" element={<WelcomeArtist />} />
          <Route path="/profile" element={<p>profile view</p>} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

/** A window the page opened, as far as the onboarding uses it. */
function stubWindowOpen(opened: boolean) {
  const onboarding = { closed: false, close: vi.fn(), location: { href: "" } };
  const open = vi
    .spyOn(window, "open")
    .mockReturnValue(opened ? (onboarding as unknown as Window) : null);
  return { open, onboarding };
}

beforeAll(async () => {
  const email = `welcome-${crypto.randomUUID()}@test.lyravine`;
  await createUserWithEmailAndPassword(auth, email, "welcome-pass");
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("WelcomeArtist", () => {
  it("shows its heading and text", async () => {
    renderWelcome();
    expect(await screen.findByRole("heading", { name: "Willkommen bei Lyravine!" })).toBeTruthy();
    expect(
      screen.getByText(
        "Lass uns dein Konto einrichten, damit du Zahlungen empfangen kannst. Du brauchst kein " +
          "Gewerbe – dein Name, Adresse und Bankkonto reichen. Stripe erkennt, dass du als " +
          "Einzelperson startest.",
      ),
    ).toBeTruthy();
  });

  it("reminds the artist and goes to the profile on Später", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderWelcome();
    await userEvent.click(await screen.findByRole("button", { name: "Später" }));
    expect(alert).toHaveBeenCalledWith(
      "Vergiss nicht, dein Stripe-Konto später einzurichten, um Zahlungen empfangen zu können.",
    );
    expect(await screen.findByText("profile view")).toBeTruthy();
  });

  it.each([
    ["the onboarding callable fails", true],
    ["no window could be opened", false],
  ])("alerts and closes the window when %s", async (_, opened) => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    // A failure of the service as the page receives it; the real one sets accounts up.
    watchFunctionCalls([], {
      createStripeAccountV2: {
        status: 503,
        body: { error: { status: "UNAVAILABLE", message: "payments are down" } },
      },
    });
    const { open, onboarding } = stubWindowOpen(opened);
    renderWelcome();
    await userEvent.click(await screen.findByRole("button", { name: "Let's Go" }));
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith("Stripe konnte nicht gestartet werden."),
    );
    expect(open).toHaveBeenCalledWith("", "_blank", "width=600,height=800");
    expect(onboarding.close).toHaveBeenCalledTimes(opened ? 1 : 0);
    expect(screen.queryByText("profile view")).toBeNull();
  });

  it("loads the onboarding into the window and goes to the profile once it closed", async () => {
    const { open, onboarding } = stubWindowOpen(true);
    renderWelcome();
    await userEvent.click(await screen.findByRole("button", { name: "Let's Go" }));
    await vi.waitFor(() => expect(onboarding.location.href).toMatch(/^https?:\/\//));
    expect(open).toHaveBeenCalledWith("", "_blank", "width=600,height=800");
    expect(screen.queryByText("profile view")).toBeNull();
    onboarding.closed = true;
    expect(await screen.findByText("profile view")).toBeTruthy();
  });

  it("does nothing without a signed-in user", async () => {
    await signOut(auth);
    const { open } = stubWindowOpen(true);
    renderWelcome();
    await userEvent.click(await screen.findByRole("button", { name: "Let's Go" }));
    expect(open).not.toHaveBeenCalled();
  });
});
