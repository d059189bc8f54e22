import { createUserWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { RouteShown } from "../../../test/RouteShown";
import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import { PlayerProvider } from "../../player/PlayerContext";
import { kGenres } from "../../records/genres";
import { uploadBeat } from "../../services/beats";

import BeatsOverview from "./BeatsOverview";

const kTitle = `Overview ${crypto.randomUUID()}`;
let producerUid = "";

beforeAll(async () => {
  const producer = `overview-producer-${crypto.randomUUID()}@t.lv`;
  producerUid = (await createUserWithEmailAndPassword(auth, producer, "pass-1")).user.uid;
  sendBlobBodiesAsBytes();
  await uploadBeat(
    {
      beatID: crypto.randomUUID(),
      uid: producerUid,
      producer: "Theo B",
      title: kTitle,
      genres: ["Soul", "Blues"],
      tags: ["overviewtag"],
      samplesUsed: true,
      copyrightsDeclared: true,
    },
    {
      audio: new Blob([new Uint8Array(64)], { type: "audio/mpeg" }),
      cover: new Blob([new Uint8Array(16)], { type: "image/jpeg" }),
      onAudioProgress: () => undefined,
      onCoverProgress: () => undefined,
    },
  );
  vi.restoreAllMocks();
  await createUserWithEmailAndPassword(auth, `overview-fan-${crypto.randomUUID()}@t.lv`, "pass-1");
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function renderOverview() {
  render(
    <AuthProvider>
      <PlayerProvider>
        <MemoryRouter initialEntries={["/communities/beats"]}>
          <Routes>
            <Route path="/communities/beats" element={<BeatsOverview />} />
            <Route path="*" element={<RouteShown />} />
          </Routes>
        </MemoryRouter>
      </PlayerProvider>
    </AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Beats" });
}

function cardOf(title: string): HTMLElement {
  const cards = screen.getAllByTestId("beat-card");
  const card = cards.find((entry) => entry.textContent.includes(title));
  if (!card) throw new Error(`no card for ${title}`);
  return card;
}

describe("the beats overview", () => {
  it("opens on My Beats, then lists another producer's beat once under All", async () => {
    const user = userEvent.setup();
    await renderOverview();
    const categories = within(screen.getByRole("group", { name: "Categories" }));
    const names = categories.getAllByRole("button").map((button) => button.textContent);
    expect(names).toEqual(["My Beats", "Favorites", "All", ...kGenres]);
    expect(categories.getByRole("button", { name: "My Beats" }).ariaPressed).toBe("true");
    expect(await screen.findByText("No Beats.")).toBeTruthy();

    await user.click(categories.getByRole("button", { name: "All" }));
    await screen.findByText(`Theo B – ${kTitle}`);
    expect(screen.getAllByText(`Theo B – ${kTitle}`)).toHaveLength(1);
    const card = cardOf(kTitle);
    expect(within(card).getByText("Soul, Blues")).toBeTruthy();
    expect(within(card).getByText("#overviewtag")).toBeTruthy();
    expect(within(card).getByRole("button", { name: "Send Request" })).toBeTruthy();
    expect(within(card).queryByRole("button", { name: "Delete" })).toBeNull();
    expect(card.querySelector("img")?.getAttribute("src")).not.toBe("/placeholder.jpg");

    await user.type(screen.getByPlaceholderText("Search beats..."), "OVERVIEWTAG nothing");
    expect(screen.getAllByTestId("beat-card")).toHaveLength(1);
    await user.clear(screen.getByPlaceholderText("Search beats..."));
    await user.type(screen.getByPlaceholderText("Search beats..."), "nothing-matches");
    expect(await screen.findByText("No Beats.")).toBeTruthy();
  });

  it("likes and unlikes in place, and lists the liked beat under Favorites", async () => {
    const user = userEvent.setup();
    await renderOverview();
    const categories = within(screen.getByRole("group", { name: "Categories" }));
    await user.click(categories.getByRole("button", { name: "Soul" }));
    await screen.findByText(`Theo B – ${kTitle}`);
    await user.click(within(cardOf(kTitle)).getByRole("button", { name: "Like" }));
    const unlike = await within(cardOf(kTitle)).findByRole("button", { name: "Unlike" });
    expect(unlike.textContent).toBe("♥ 1");

    await user.click(categories.getByRole("button", { name: "Favorites" }));
    await screen.findByText(`Theo B – ${kTitle}`);
    await user.click(within(cardOf(kTitle)).getByRole("button", { name: "Unlike" }));
    const like = await within(cardOf(kTitle)).findByRole("button", { name: "Like" });
    expect(like.textContent).toBe("♡ 0");

    await user.click(categories.getByRole("button", { name: "All" }));
    await screen.findByText(`Theo B – ${kTitle}`);
    await user.click(categories.getByRole("button", { name: "Favorites" }));
    expect(await screen.findByText("No Beats.")).toBeTruthy();
  });

  it("opens the upload form from Add Beat", async () => {
    const user = userEvent.setup();
    await renderOverview();
    await user.click(screen.getByRole("button", { name: "Add Beat" }));
    expect(screen.getByTestId("route").textContent).toBe("/upload-beat");
  });
});
