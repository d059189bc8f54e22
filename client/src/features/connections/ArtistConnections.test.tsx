import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";

let server: SeededServer;
let ArtistConnections: ComponentType;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    operator.setDoc("users/owner", { uid: "owner", name: "Owner" });
    operator.setDoc("users/p-ann", {
      uid: "p-ann",
      name: "Ann",
      profileImageURL: "https://p/a.jpg",
    });
    operator.setDoc("users/p-bob", { uid: "p-bob", name: "Bob" });
    operator.setDoc("users/p-nameless", { uid: "p-nameless", name: "" });
    // Listed in id order: p-ann, p-bob, p-deleted (no record), p-nameless; the owner itself.
    for (const list of ["fans", "followers", "following"]) {
      for (const id of ["p-nameless", "p-bob", "p-deleted", "p-ann", "owner"]) {
        operator.setDoc(`users/owner/${list}/${id}`, { uid: id });
      }
    }
    operator.setDoc("users/owner/fan_of/owner", { artistID: "owner" });
    operator.setDoc("users/owner/fan_of/p-bob", { tier: "fan" });
    operator.setDoc("users/owner/blocked/p-ann", {});
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  ({ default: ArtistConnections } = await import("./ArtistConnections"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function LocationProbe() {
  return <output aria-label="location">{useLocation().pathname}</output>;
}

function renderAt(path: string) {
  render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/connections/:id/:type" element={<ArtistConnections />} />
      </Routes>
      <LocationProbe />
    </MemoryRouter>,
  );
}

describe("ArtistConnections", () => {
  it.each([
    ["fans", "Fans", ["Ann", "Bob"]],
    ["followers", "Followers", ["Ann", "Bob"]],
    ["following", "Following", ["Ann", "Bob"]],
    ["fan_of", "Fan Of", ["Bob"]],
  ])(
    "lists %s in the order read, without the owner or anyone lacking a record or name",
    async (type, heading, names) => {
      renderAt(`/connections/owner/${type}`);
      expect(screen.getByRole("heading").textContent).toBe(heading);
      await screen.findByText("Bob");
      expect(screen.getAllByRole("listitem").map((entry) => entry.textContent)).toEqual(names);
    },
  );

  it("shows each picture at 60 pixels and opens a person's profile", async () => {
    renderAt("/connections/owner/followers");
    const ann = await screen.findByText("Ann");
    const pictures = screen.getAllByRole("presentation") as HTMLImageElement[];
    expect(pictures.map((picture) => [picture.src, picture.width, picture.height])).toEqual([
      ["https://p/a.jpg", 60, 60],
      [new URL("/default-profile.png", location.href).href, 60, 60],
    ]);
    await userEvent.click(ann);
    expect(screen.getByRole("status", { name: "location" }).textContent).toBe("/user/p-ann");
  });

  it("reads nothing for an unknown list", async () => {
    const requests = vi.spyOn(globalThis, "fetch");
    renderAt("/connections/owner/blocked");
    expect(screen.getByRole("heading").textContent).toBe("Connections");
    await screen.findByText("Keine Benutzer gefunden.");
    expect(requests).not.toHaveBeenCalled();
  });
});
