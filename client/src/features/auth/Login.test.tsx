import { createUserWithEmailAndPassword, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";

import Login from "./Login";

const kEmail = `login-${crypto.randomUUID()}@test.lyravine`;
const kPassword = "right-password";

function renderLogin(entry = "/login") {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[entry]}>
        <Routes>
          <Route path="/login" element={<Login />} />
          <Route path="/feed" element={<p>feed view</p>} />
          <Route path="/inner-circle/:artistId" element={<p>hub view</p>} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

async function submit(email: string, password: string) {
  const user = userEvent.setup();
  await user.type(await screen.findByPlaceholderText("E-Mail"), email);
  await user.type(screen.getByPlaceholderText("Passwort"), password);
  await user.click(screen.getByRole("button", { name: "Login" }));
}

beforeAll(async () => {
  await createUserWithEmailAndPassword(auth, kEmail, kPassword);
  await signOut(auth);
});

afterEach(async () => {
  await signOut(auth);
  vi.restoreAllMocks();
});

describe("Login", () => {
  it.each([
    ["a wrong password", kEmail, "wrong-password"],
    ["an unknown account", `nobody-${crypto.randomUUID()}@test.lyravine`, kPassword],
  ])("shows one line for %s and logs the service's text", async (_, email, password) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderLogin();
    await submit(email, password);
    expect(await screen.findByText("Login failed. Please re-check your input.")).toBeTruthy();
    expect(screen.queryByText("feed view")).toBeNull();
    expect(log).toHaveBeenCalledWith("Login failed:", expect.any(String));
    expect(JSON.stringify(log.mock.calls)).not.toContain(password);
  });

  it("signs in and goes to the feed", async () => {
    renderLogin();
    await submit(kEmail, kPassword);
    expect(await screen.findByText("feed view")).toBeTruthy();
    expect(auth.currentUser?.email).toBe(kEmail);
  });

  it.each([
    ["an internal route", "%2Finner-circle%2Fnova", "hub view"],
    ["an outside address", "https%3A%2F%2Fevil.test%2F", "feed view"],
    ["a scheme-relative address", "%2F%2Fevil.test%2Finner-circle%2Fnova", "feed view"],
  ])("after signing in, follows next to %s only", async (_, next, shown) => {
    renderLogin(`/login?next=${next}`);
    await submit(kEmail, kPassword);
    expect(await screen.findByText(shown)).toBeTruthy();
  });

  it("sends a signed-in user to the feed at once", async () => {
    await signInWithEmailAndPassword(auth, kEmail, kPassword);
    renderLogin();
    expect(await screen.findByText("feed view")).toBeTruthy();
  });
});
