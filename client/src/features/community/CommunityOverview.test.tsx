import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { describe, expect, it } from "vitest";

import CommunityOverview from "./CommunityOverview";

function Where() {
  return <p>{`At ${useLocation().pathname}`}</p>;
}

function renderOverview() {
  render(
    <MemoryRouter initialEntries={["/communities"]}>
      <Routes>
        <Route path="/communities" element={<CommunityOverview />} />
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("CommunityOverview", () => {
  it("lists the categories in order, each opening its route", async () => {
    renderOverview();
    const tiles = within(screen.getByRole("list")).getAllByRole("button");
    expect(tiles.map((tile) => tile.textContent)).toEqual([
      "Singers",
      "Producers",
      "Engineers",
      "Managers",
      "Beats",
      "Songwriters",
      "Instrumentalists",
    ]);
    await userEvent.click(screen.getByRole("button", { name: "Songwriters" }));
    expect(screen.getByText("At /communities/writers")).toBeTruthy();
  });

  it.each([
    ["Matches", "Check your matches", "/communities/matches"],
    ["Chats", "Your conversations", "/communities/chats"],
  ])("the card %s (%s) opens %s", async (title, line, route) => {
    renderOverview();
    await userEvent.click(screen.getByRole("button", { name: `${title}${line}` }));
    expect(screen.getByText(`At ${route}`)).toBeTruthy();
  });

  it("explains the area in a dialog until Got it", async () => {
    renderOverview();
    await userEvent.click(screen.getByRole("button", { name: "?" }));
    const dialog = screen.getByRole("dialog", { name: "Welcome to Communities" });
    expect(within(dialog).getByText(/^Here you can/).textContent).toBe(
      "Here you can join forces with like-minded creatives and collaborate. Choose a category, build your profile and connect.\n\nThis is a safe space. Have fun 🎵",
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Got it" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
