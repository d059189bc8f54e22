import { deleteDoc, doc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { type Operator, SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kOwner = { email: "nova@test.lyravine", password: "nova-pass" };
const kVisitor = { email: "lena@test.lyravine", password: "lena-pass" };

let server: SeededServer;
let owner = "";
let backend: typeof Backend;
let auth: typeof AuthContext;
let views: Record<"ArtistMerch" | "MyMerch" | "MerchDetail", ComponentType>;

function item(operator: Operator, id: string, millis: number, fields: Record<string, unknown>) {
  operator.setDoc(`users/${owner}/merch/${id}`, {
    id,
    title: id,
    description: `About ${id}`,
    imageURL: `https://pictures.example.com/${id}.png`,
    price: "",
    orderLink: `https://shop.example.com/${id}`,
    category: "T-Shirt",
    uid: owner,
    date: { $timestamp: millis * 1000 },
    merchClicks: 0,
    ...fields,
  });
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    owner = operator.addUser(kOwner.email, kOwner.password);
    operator.addUser(kVisitor.email, kVisitor.password);
    operator.setDoc(`users/${owner}`, { uid: owner, name: "Nova", artistName: "Nova Reyes" });
    item(operator, "shirt", 4000, { price: "25" });
    item(operator, "everything", 3000, { category: "All" });
    item(operator, "hoodie", 2000, { category: "Hoodie", price: "40" });
    item(operator, "cap", 1000, { category: "Cap", orderLink: "javascript:alert(1)" });
    item(operator, "gone", 500, { category: "Hat" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  views = {
    ArtistMerch: (await import("./ArtistMerch")).default,
    MyMerch: (await import("./MyMerch")).default,
    MerchDetail: (await import("./MerchDetail")).default,
  };
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

function renderAt(path: string | { pathname: string; state: unknown }) {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/user/:uid/merch" element={<views.ArtistMerch />} />
          <Route path="/profile/:uid/merch" element={<views.MyMerch />} />
          <Route path="/merch/:uid/:id" element={<views.MerchDetail />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** Each card's text, in the order shown. */
async function shownCards(): Promise<string[]> {
  const grid = await screen.findByRole("list");
  return within(grid)
    .getAllByRole("button")
    .map((card) => card.textContent ?? "");
}

async function openCard(user: ReturnType<typeof userEvent.setup>, title: string) {
  await user.click(await screen.findByRole("button", { name: new RegExp(`^${title}`) }));
}

describe("merch store", () => {
  it("files items by category, an item under All only there, newest first", async () => {
    const user = userEvent.setup();
    renderAt(`/user/${owner}/merch`);
    expect(await screen.findByRole("heading", { name: "Nova Reyes STORE" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Upload" })).toBeNull();
    expect(await shownCards()).toEqual(["shirt25€", "everything", "hoodie40€", "cap", "gone"]);

    await user.click(screen.getByRole("button", { name: "T-Shirt" }));
    await vi.waitFor(async () => expect(await shownCards()).toEqual(["shirt25€"]));
    await user.click(screen.getByRole("button", { name: "Jacket" }));
    expect(await screen.findByText("NO ITEMS IN THIS CATEGORY")).toBeTruthy();
  });

  it("stays loading for a user who does not exist", async () => {
    renderAt("/user/nobody/merch");
    expect(await screen.findByText("Lade...")).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.getByText("Lade...")).toBeTruthy();
  });

  it("counts one view per opening by each visitor, signed out or in", async () => {
    const user = userEvent.setup();
    renderAt(`/user/${owner}/merch`);
    await openCard(user, "shirt");
    expect(await screen.findByText("👀 1 views")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "SHIRT" })).toBeTruthy();
    expect(screen.getByText("25 €")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "DELETE DROP" })).toBeNull();

    await signInWithEmailAndPassword(backend.auth, kVisitor.email, kVisitor.password);
    await user.click(screen.getByRole("button", { name: "Back" }));
    await openCard(user, "shirt");
    expect(await screen.findByText("👀 2 views")).toBeTruthy();
  });

  it("opens the item when the service refuses to count the view", async () => {
    const user = userEvent.setup();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderAt(`/user/${owner}/merch`);
    await openCard(user, "hoodie");
    expect(await screen.findByText("👀 1 views")).toBeTruthy();
    // The service counts one caller's views of an item at most once an hour.
    await user.click(screen.getByRole("button", { name: "Back" }));
    await openCard(user, "hoodie");
    expect(await screen.findByRole("heading", { name: "HOODIE" })).toBeTruthy();
    expect(screen.getByText("👀 1 views")).toBeTruthy();
    expect(logged).toHaveBeenCalledWith(
      "❌ Fehler beim Zählen des Merch-Aufrufs:",
      expect.anything(),
    );
  });

  it("does not count the owner's own openings", async () => {
    const user = userEvent.setup();
    await signInWithEmailAndPassword(backend.auth, kOwner.email, kOwner.password);
    renderAt("/profile/ignored/merch");
    expect(await screen.findByRole("heading", { name: "YOUR STORE" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Upload" })).toBeTruthy();
    await openCard(user, "everything");
    expect(await screen.findByText("👀 0 views")).toBeTruthy();
    expect(screen.getByRole("button", { name: "DELETE DROP" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "BUY NOW" })).toBeNull();
  });

  it("opens an item whose view could not be counted, as it was handed over", async () => {
    const user = userEvent.setup();
    renderAt(`/user/${owner}/merch`);
    expect(await shownCards()).toContain("gone");
    // Deleted after the store was read: the count is refused, the item still opens.
    await signInWithEmailAndPassword(backend.auth, kOwner.email, kOwner.password);
    await deleteDoc(doc(backend.db, "users", owner, "merch", "gone"));
    await signOut(backend.auth);
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await openCard(user, "gone");
    expect(await screen.findByRole("heading", { name: "GONE" })).toBeTruthy();
    expect(logged).toHaveBeenCalledWith(
      "❌ Fehler beim Zählen des Merch-Aufrufs:",
      expect.anything(),
    );
  });
});

describe("merch item", () => {
  it("shows the stored item rather than the one handed over", async () => {
    renderAt({
      pathname: `/merch/${owner}/hoodie`,
      state: { item: { id: "hoodie", title: "Stale", price: "1", merchClicks: 99 } },
    });
    expect(await screen.findByRole("heading", { name: "HOODIE" })).toBeTruthy();
    expect(screen.getByText("40 €")).toBeTruthy();
    expect(screen.queryByText("Stale")).toBeNull();
  });

  it("keeps loading for an item that exists nowhere", async () => {
    renderAt(`/merch/${owner}/missing`);
    expect(await screen.findByText("Loading Merch Data...")).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.getByText("Loading Merch Data...")).toBeTruthy();
  });

  it.each([
    ["shirt", "https://shop.example.com/shirt", null],
    ["cap", null, '❌ Links starting with "javascript:" are not opened.'],
  ])("BUY NOW for %s opens %s", async (id, url, alert) => {
    const user = userEvent.setup();
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    const alerted = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderAt(`/merch/${owner}/${id}`);
    await user.click(await screen.findByRole("button", { name: "BUY NOW" }));
    if (url === null) expect(opened).not.toHaveBeenCalled();
    else expect(opened).toHaveBeenCalledWith(url, "_blank", "noopener,noreferrer");
    if (alert === null) expect(alerted).not.toHaveBeenCalled();
    else expect(alerted).toHaveBeenCalledWith(alert);
  });
});
