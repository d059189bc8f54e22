import { Timestamp } from "@lyravine/sdk";
import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { communityProfileOf } from "../../records/communityProfile";

import { SwipeUserCard } from "./SwipeUserCard";

afterEach(() => {
  vi.restoreAllMocks();
});

function renderCard(fields: Record<string, unknown>, onInfo = vi.fn()) {
  const profile = communityProfileOf("p1", fields);
  render(<SwipeUserCard profile={profile} onSwipe={vi.fn()} onInfo={onInfo} />);
  return profile;
}

describe("SwipeUserCard", () => {
  it.each([
    ["a missing list", "No genres", {}],
    ["an empty list", "No genres", { genres: [] }],
    ["one empty genre", "", { genres: [""] }],
    ["several genres", "Soul, Funk", { genres: ["Soul", "Funk"] }],
  ])("shows %s as %j", (_, line, fields) => {
    renderCard(fields);
    expect(screen.getByTestId("swipe-card-genres").textContent).toBe(line);
  });

  it.each([
    ["en-US", "Age", "Location"],
    ["de-AT", "Alter", "Standort"],
    ["DE", "Alter", "Standort"],
  ])("labels the facts for the language %s", (language, age, location) => {
    vi.spyOn(navigator, "language", "get").mockReturnValue(language);
    const birthYear = new Date().getFullYear() - 30;
    renderCard({ birthdate: Timestamp.fromDate(new Date(birthYear, 6, 1)), location: "Graz" });
    expect(screen.getByText(`${age}: 30`)).toBeTruthy();
    expect(screen.getByText(`${location}: Graz`)).toBeTruthy();
  });

  it("hands the whole profile to the info control", () => {
    const onInfo = vi.fn();
    const profile = renderCard({ name: "Noor", credits: ["Night Drive"] }, onInfo);
    // A plain click: jsdom has no pointer capture for the drag handling of a full press.
    fireEvent.click(screen.getByRole("button", { name: "Info" }));
    expect(onInfo).toHaveBeenCalledWith(profile);
  });
});
