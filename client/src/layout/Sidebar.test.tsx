import { createUserWithEmailAndPassword, doc, setDoc, signOut } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, describe, expect, it } from "vitest";

import { auth, db } from "../backend";
import { AuthProvider } from "../context/AuthContext";

import { AuthenticatedLayout } from "./AuthenticatedLayout";
import { sidebarSections } from "./sidebarSections";

async function signUp(record: Record<string, unknown> | null): Promise<string> {
  const email = `sidebar-${crypto.randomUUID()}@test.lyravine`;
  const { user } = await createUserWithEmailAndPassword(auth, email, "pass-1234");
  if (record) await setDoc(doc(db, "users", user.uid), { uid: user.uid, ...record });
  return user.uid;
}

function renderFrame(path = "/explore") {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route element={<AuthenticatedLayout />}>
            <Route path="*" element={<p>view</p>} />
          </Route>
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

function navLabels(): string[] {
  const nav = screen.getByRole("navigation");
  return within(nav)
    .getAllByRole("link")
    .map((link) => link.textContent ?? "");
}

afterEach(async () => {
  await signOut(auth);
});

describe("sidebarSections", () => {
  it.each([
    ["signed out", null, 1],
    ["a listener", { uid: "u", isArtist: false }, 8],
    ["an artist", { uid: "u", isArtist: true }, 13],
  ])("%s sees %d entries", (_, user, count) => {
    const entries = sidebarSections(user).flatMap((section) => section.entries);
    expect(entries).toHaveLength(count);
  });
});

describe("Sidebar", () => {
  it("shows a signed-out visitor only Explore and Login", async () => {
    renderFrame();
    expect(await screen.findByRole("button", { name: "Login" })).toBeTruthy();
    expect(navLabels()).toEqual(["Explore"]);
  });

  it("shows a listener eight entries", async () => {
    await signUp({ isArtist: false, name: "Lena" });
    renderFrame();
    await screen.findByRole("button", { name: "Logout" });
    expect(navLabels()).toEqual([
      "Feed",
      "Explore",
      "Playlists",
      "Listening Parties",
      "Broadcasts",
      "Communities",
      "Profile",
      "Settings",
    ]);
  });

  it("shows an artist thirteen entries once the user record is read", async () => {
    await signUp({ isArtist: true, artistName: "Nova" });
    renderFrame("/upload");
    expect(await screen.findByRole("link", { name: "Dashboard" })).toBeTruthy();
    expect(navLabels()).toHaveLength(13);
    expect(screen.getByRole("link", { name: "Upload" }).className).toContain("active");
    expect(screen.getByRole("link", { name: "Explore" }).className).not.toContain("active");
  });

  it("keeps the bare account when no user record exists", async () => {
    await signUp(null);
    renderFrame();
    await screen.findByRole("button", { name: "Logout" });
    expect(navLabels()).toHaveLength(8);
  });

  it("signs out and goes to Explore", async () => {
    await signUp({ isArtist: false });
    renderFrame("/profile");
    await userEvent.setup().click(await screen.findByRole("button", { name: "Logout" }));
    expect(await screen.findByRole("button", { name: "Login" })).toBeTruthy();
    expect(auth.currentUser).toBeNull();
    expect(screen.getByRole("link", { name: "Explore" }).className).toContain("active");
  });

  it("collapses: the toggle flips and the links take no clicks", async () => {
    renderFrame();
    const toggle = await screen.findByRole("button", { name: "Collapse sidebar" });
    await userEvent.setup().click(toggle);
    expect(screen.getByRole("button", { name: "Expand sidebar" }).textContent).toBe("›");
    expect(document.querySelector("aside")?.hasAttribute("inert")).toBe(true);
  });
});
