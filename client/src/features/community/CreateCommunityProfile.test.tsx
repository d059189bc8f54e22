import { createUserWithEmailAndPassword, doc, getDoc } from "@lyravine/sdk";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { kCleanPicture, pictureFile } from "../../../test/pictures";
import { auth, db } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";

import CreateCommunityProfile from "./CreateCommunityProfile";

let uid = "";

beforeAll(async () => {
  const email = `profile-${crypto.randomUUID()}@t.lv`;
  uid = (await createUserWithEmailAndPassword(auth, email, "profile-pass")).user.uid;
});

beforeEach(() => {
  sendBlobBodiesAsBytes();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function Where() {
  return <p>{`At ${useLocation().pathname}`}</p>;
}

function renderForm(category: string) {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[`/communities/create/${category}`]}>
        <Routes>
          <Route path="/communities/create/:category" element={<CreateCommunityProfile />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

async function storedProfile(category: string) {
  return (await getDoc(doc(db, "communities", category, "users", uid))).data();
}

describe("CreateCommunityProfile", () => {
  it("saves the category's fields whole and opens the swipe view", async () => {
    const user = userEvent.setup();
    renderForm("writers");
    expect(await screen.findByRole("heading", { name: "Create writers Profile" })).toBeTruthy();
    expect(screen.queryByLabelText("Managed Artists")).toBeNull();
    await user.type(screen.getByLabelText("Location"), "Wien");
    await user.type(screen.getByLabelText("Credits"), "Skyline , Nightfall");
    fireEvent.change(screen.getByLabelText("Birthdate"), { target: { value: "1994-03-09" } });
    await user.click(screen.getByRole("button", { name: "Korean" }));
    await user.click(screen.getByRole("button", { name: "English" }));
    fireEvent.change(screen.getByLabelText("Picture"), {
      target: { files: [pictureFile(kCleanPicture, "me.png")] },
    });
    await user.click(screen.getByRole("button", { name: "Save Profile" }));

    expect(await screen.findByText("At /communities/writers")).toBeTruthy();
    expect(await storedProfile("writers")).toEqual({
      uid,
      communityRole: "writers",
      name: "",
      birthdate: "1994-03-09",
      location: "Wien",
      genres: [""],
      credits: ["Skyline", "Nightfall"],
      languages: ["English", "Korean"],
      profileImageURL: expect.stringContaining("community_profiles"),
    });
  });

  it("keeps the form and writes nothing when the picture upload fails", async () => {
    const user = userEvent.setup();
    renderForm("managers");
    await user.type(await screen.findByLabelText("Managed Artists"), "Nova");
    // The upload's request never reaches the service.
    vi.restoreAllMocks();
    const original = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) =>
      init?.body instanceof Blob
        ? Promise.reject(new TypeError("network down"))
        : original(input, init),
    );
    fireEvent.change(screen.getByLabelText("Picture"), {
      target: { files: [pictureFile(kCleanPicture, "me.png")] },
    });

    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await user.click(screen.getByRole("button", { name: "Save Profile" }));
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(
      (screen.getByRole("button", { name: "Save Profile" }) as HTMLButtonElement).disabled,
    ).toBe(false);
    expect((screen.getByLabelText("Managed Artists") as HTMLTextAreaElement).value).toBe("Nova");
    expect(await storedProfile("managers")).toBeUndefined();
  });
});
