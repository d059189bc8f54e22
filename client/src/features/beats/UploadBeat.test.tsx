import { createUserWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";

import UploadBeat from "./UploadBeat";

const kMiB = 1024 * 1024;

beforeAll(async () => {
  await createUserWithEmailAndPassword(auth, `beat-upload-${crypto.randomUUID()}@t.lv`, "pass-1");
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function renderForm() {
  render(
    <AuthProvider>
      <MemoryRouter>
        <UploadBeat />
      </MemoryRouter>
    </AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Upload Beat" });
}

function audioOf(bytes: number): File {
  return new File([new Uint8Array(bytes)], `beat-${bytes}.mp3`, { type: "audio/mpeg" });
}

describe("the beat upload form", () => {
  it("takes audio of exactly 20 MiB and refuses one byte more", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const user = userEvent.setup();
    await renderForm();
    const chooser = screen.getByLabelText("Choose Audio");
    await user.upload(chooser, audioOf(20 * kMiB));
    expect(screen.getByText(`Chosen: beat-${20 * kMiB}.mp3 ✅`)).toBeTruthy();
    expect(alert).not.toHaveBeenCalled();
    await user.upload(chooser, audioOf(20 * kMiB + 1));
    expect(alert).toHaveBeenCalledWith("File must be under 20MB");
    expect(screen.getByText(`Chosen: beat-${20 * kMiB}.mp3 ✅`)).toBeTruthy();
  });

  it("asks for both files once the names are filled in", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const user = userEvent.setup();
    await renderForm();
    const submit = screen.getByRole("button", { name: "Submit" });
    await user.click(submit);
    expect(alert).not.toHaveBeenCalled();
    await user.type(screen.getByLabelText("Producer Name"), "Theo B");
    await user.type(screen.getByLabelText("Beat Title"), "Night Drive");
    await user.upload(screen.getByLabelText("Choose Audio"), audioOf(1024));
    await user.click(submit);
    expect(alert.mock.calls).toEqual([["Please select song and cover files"]]);
  });

  it("shows the tags as typed, the twenty genres in order and the samples field on demand", async () => {
    const user = userEvent.setup();
    await renderForm();
    await user.type(screen.getByPlaceholderText("Add tags (#tag1 #tag2 ...)"), "#dark  trap");
    const chips = document.querySelectorAll(".upload-beat-tag");
    expect([...chips].map((chip) => chip.textContent)).toEqual(["#dark", "", "trap"]);
    expect(screen.queryByLabelText("Used Samples")).toBeNull();
    await user.click(screen.getByLabelText("Uses Samples"));
    expect(screen.getByLabelText("Used Samples")).toBeTruthy();
    expect(
      screen
        .getAllByRole("checkbox")
        .slice(0, 20)
        .map((box) => box.parentElement?.textContent),
    ).toEqual([
      "Acoustic",
      "Alternative",
      "Blues",
      "Classical",
      "Country",
      "Dance",
      "DnB",
      "Funk",
      "Electronic",
      "Hip-Hop",
      "House",
      "Indie",
      "Jazz",
      "Lounge",
      "Metal",
      "Pop",
      "R&B",
      "Reggae",
      "Rock",
      "Soul",
    ]);
  });
});
