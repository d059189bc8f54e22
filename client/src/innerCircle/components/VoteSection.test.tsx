import { doc, getDoc, signOut } from "@lyravine/sdk";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as CreatePage from "../pages/VoteCreatePage";
import { type Person, PremiumHub } from "../services/testing/premiumHub";
import type * as Votes from "../services/votes";

import type * as Section from "./VoteSection";

// The hub's vote section and the creation page on the page's own connection, against a real
// server; other fans choose through connections of their own.

const kSlowServer = { timeout: 15000, interval: 100 };

let hub: PremiumHub;
let backend: typeof Backend;
let auth: typeof AuthContext;
let section: typeof Section;
let createPage: typeof CreatePage;
let votes: typeof Votes;

beforeAll(async () => {
  hub = await PremiumHub.start(2);
  vi.stubEnv("VITE_SERVICE_URL", hub.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  section = await import("./VoteSection");
  createPage = await import("../pages/VoteCreatePage");
  votes = await import("../services/votes");
}, 60_000);

afterEach(async () => {
  await signOut(backend.auth);
});

afterAll(async () => {
  await hub.stop();
});

async function renderAs(person: Person, path: string, isOwner = false) {
  await hub.signIn(backend.auth, person);
  const artistId = hub.artist.uid;
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="/inner-circle/:artistId"
            element={<section.default artistId={artistId} accent="#D40537" isOwner={isOwner} />}
          />
          <Route path="/inner-circle/:artistId/votes/create" element={<createPage.default />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

function answer(name: string): HTMLButtonElement {
  return screen.getByRole("button", { name: new RegExp(`^${name}`) });
}

describe("VoteSection", () => {
  it("shows a fan's choice at once by the counting rule, then keeps the stored one", async () => {
    const question = "Which single first?";
    const voteId = await votes.createVote(
      hub.artist.uid,
      question,
      ["Ember", "Tide"],
      hub.artist.db,
    );
    await votes.submitChoice(hub.artist.uid, voteId, hub.fan(1).uid, 0, hub.fan(1).db);
    const fan = hub.fan(0);
    await renderAs(fan, `/inner-circle/${hub.artist.uid}`);
    await screen.findByText(question, {}, kSlowServer);
    expect(screen.getByText("1 votes")).toBeTruthy();

    fireEvent.click(answer("Tide"));
    // Shown before the store answers: one more vote, on the new answer.
    expect(screen.getByText("2 votes")).toBeTruthy();
    expect(answer("Tide").getAttribute("aria-pressed")).toBe("true");
    expect(answer("Tide").textContent).toBe("Tide1");

    fireEvent.click(answer("Ember"));
    expect(screen.getByText("2 votes")).toBeTruthy();
    expect(answer("Ember").textContent).toBe("Ember2");
    expect(answer("Tide").textContent).toBe("Tide0");

    const ballot = ["users", hub.artist.uid, "premiumVotes", voteId, "votes", fan.uid] as const;
    await waitFor(async () => {
      const stored = await getDoc(doc(fan.db, ...ballot));
      expect(stored.data()?.["selectedIndex"]).toBe(0);
    }, kSlowServer);
    await waitFor(() => expect(answer("Ember").textContent).toBe("Ember2"), kSlowServer);
    expect(screen.getByText("2 votes")).toBeTruthy();
  });

  it("lets the owner see and close but not choose; the newest vote stays shown closed", async () => {
    // The first test's vote is still open and older than this one.
    const question = "Tour in spring or autumn?";
    await votes.createVote(hub.artist.uid, question, ["Spring", "Autumn"], hub.artist.db);
    await renderAs(hub.artist, `/inner-circle/${hub.artist.uid}`, true);
    await screen.findByText(question, {}, kSlowServer);
    expect(answer("Spring").disabled).toBe(true);
    expect(screen.getByRole("button", { name: "History" })).toBeTruthy();

    const close = () => fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await act(async () => close());
    // Another open vote becomes the current one.
    await screen.findByText("Which single first?", {}, kSlowServer);
    await act(async () => close());
    // Without an open vote, the newest one is shown closed, inert.
    await screen.findByText(question, {}, kSlowServer);
    await waitFor(
      () => expect(screen.queryByRole("button", { name: "Close" })).toBeNull(),
      kSlowServer,
    );
    expect(answer("Spring").disabled).toBe(true);
  });
});

describe("VoteCreatePage", () => {
  it("offers two to six answers and publishes only a real question with two answers", async () => {
    const user = userEvent.setup();
    await renderAs(hub.artist, `/inner-circle/${hub.artist.uid}/votes/create`);
    const publish = await screen.findByRole("button", { name: "Publish" }, kSlowServer);
    expect(screen.queryByRole("button", { name: /Remove option/ })).toBeNull();
    for (let added = 0; added < 4; added++) {
      await user.click(screen.getByRole("button", { name: "+ Add option" }));
    }
    expect(screen.getAllByRole("textbox", { name: /^Option/ })).toHaveLength(6);
    expect(screen.queryByRole("button", { name: "+ Add option" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Remove option 6" }));
    expect(screen.getAllByRole("textbox", { name: /^Option/ })).toHaveLength(5);

    await user.type(screen.getByRole("textbox", { name: "Question" }), " ab ");
    await user.type(screen.getByRole("textbox", { name: "Option 1" }), "Yes");
    await user.type(screen.getByRole("textbox", { name: "Option 4" }), "No");
    expect(publish.hasAttribute("disabled")).toBe(true);
    await user.type(screen.getByRole("textbox", { name: "Question" }), "c");
    expect(publish.hasAttribute("disabled")).toBe(false);
  });

  it("tells anyone but the artist that they are not allowed", async () => {
    await renderAs(hub.fan(0), `/inner-circle/${hub.artist.uid}/votes/create`);
    expect(await screen.findByText("Not allowed.", {}, kSlowServer)).toBeTruthy();
  });
});
