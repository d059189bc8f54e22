import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { describe, expect, it } from "vitest";

import CreditsPage from "./CreditsPage";

function Where() {
  const { pathname, search } = useLocation();
  return <p>{`At ${pathname}${search}`}</p>;
}

function renderWith(state: unknown) {
  render(
    <MemoryRouter initialEntries={[{ pathname: "/credits", state }]}>
      <Routes>
        <Route path="/credits" element={<CreditsPage />} />
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("CreditsPage", () => {
  it.each([
    ["no state", undefined],
    ["a state without a profile", { other: 1 }],
  ])("shows that no one was handed over for %s", (_, state) => {
    renderWith(state);
    expect(screen.getByText("Kein User gefunden.")).toBeTruthy();
  });

  it("shows the profile and searches for a credit, encoded", async () => {
    renderWith({
      user: {
        name: "Pam",
        location: "Leipzig",
        genres: ["House", "Techno"],
        languages: ["German", "English"],
        credits: ["Nova & Theo", "Mix #2"],
      },
    });
    expect(screen.getByRole("heading", { name: "Pam" })).toBeTruthy();
    expect(screen.getByRole("img", { name: "Pam" }).getAttribute("src")).toBe("/placeholder.png");
    for (const line of ["Leipzig", "House, Techno", "German, English"]) {
      expect(screen.getByText(line)).toBeTruthy();
    }
    await userEvent.setup().click(screen.getByRole("button", { name: "Nova & Theo" }));
    expect(screen.getByText("At /explore?search=Nova%20%26%20Theo")).toBeTruthy();
  });

  it("says when a profile has no credits", () => {
    renderWith({ user: { name: "Ina", profileImageURL: "https://pics.test/ina.jpg" } });
    expect(screen.getByText("No Credits.")).toBeTruthy();
    expect(screen.getByRole("img", { name: "Ina" }).getAttribute("src")).toBe(
      "https://pics.test/ina.jpg",
    );
  });
});
