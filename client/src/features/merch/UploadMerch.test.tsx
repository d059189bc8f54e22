import {
  collection,
  createUserWithEmailAndPassword,
  getDocs,
  signInWithEmailAndPassword,
  signOut,
} from "@lyravine/sdk";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../../test/blobBodies";
import { recordCommits } from "../../../test/commits";
import { kCleanPicture, pictureFile } from "../../../test/pictures";
import { auth, db } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";

import UploadMerch from "./UploadMerch";

const kPassword = "merch-pass";
let email = "";
let uid = "";

beforeAll(async () => {
  email = `merch-${crypto.randomUUID()}@t.lv`;
  uid = (await createUserWithEmailAndPassword(auth, email, kPassword)).user.uid;
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signInWithEmailAndPassword(auth, email, kPassword);
});

async function renderForm() {
  render(
    <AuthProvider>
      <MemoryRouter>
        <UploadMerch />
      </MemoryRouter>
    </AuthProvider>,
  );
  return screen.findByRole("button", { name: "Upload Merch" });
}

function chooseImage() {
  fireEvent.change(screen.getByLabelText("Image"), {
    target: { files: [pictureFile(kCleanPicture, "hoodie.png")] },
  });
}

async function storedItems() {
  const snapshot = await getDocs(collection(db, "users", uid, "merch"));
  return snapshot.docs.map((entry) => entry.data() ?? {});
}

function message(): string {
  return screen.getByRole("status").textContent ?? "";
}

describe("UploadMerch", () => {
  it.each([
    ["no title", { "Order Link": "shop.example.com" }, true],
    ["no order link", { Title: "Hoodie", "Order Link": "   " }, true],
    ["no image", { Title: "Hoodie", "Order Link": "shop.example.com" }, false],
  ])("refuses a form with %s", async (_, typed, withImage) => {
    const user = userEvent.setup();
    const submit = await renderForm();
    for (const [label, value] of Object.entries(typed)) {
      await user.type(screen.getByLabelText(label), value);
    }
    if (withImage) chooseImage();
    const commits = recordCommits();
    await user.click(submit);
    expect(message()).toBe("Please fill all fields.");
    expect(commits).toEqual([]);
  });

  it("needs a signed-in user", async () => {
    const user = userEvent.setup();
    await signOut(auth);
    const submit = await renderForm();
    await user.type(screen.getByLabelText("Title"), "Hoodie");
    await user.type(screen.getByLabelText("Order Link"), "shop.example.com");
    chooseImage();
    await user.click(submit);
    expect(message()).toBe("No user logged in.");
  });

  it.each([
    ["shop.example.com/hoodie", "https://shop.example.com/hoodie"],
    [" http://shop.example.com/cap ", "http://shop.example.com/cap"],
  ])("stores the order link %j as %j and empties the form", async (typed, stored) => {
    const user = userEvent.setup();
    sendBlobBodiesAsBytes();
    const submit = await renderForm();
    const before = (await storedItems()).length;
    await user.type(screen.getByLabelText("Title"), "Hoodie");
    await user.type(screen.getByLabelText("Price in € (optional)"), "40");
    await user.type(screen.getByLabelText("Order Link"), typed);
    await user.selectOptions(screen.getByLabelText("Category"), "Hoodie");
    chooseImage();
    expect(await screen.findByRole("img", { name: "Preview" })).toBeTruthy();
    await user.click(submit);
    expect(await screen.findByText("✅ Merch erfolgreich hochgeladen!")).toBeTruthy();

    for (const label of ["Title", "Description", "Price in € (optional)", "Order Link"]) {
      expect(screen.getByLabelText(label)).toHaveProperty("value", "");
    }
    expect(screen.getByLabelText("Category")).toHaveProperty("value", "T-Shirt");
    expect(screen.queryByRole("img", { name: "Preview" })).toBeNull();

    const items = await storedItems();
    expect(items).toHaveLength(before + 1);
    const added = items.find((entry) => entry["orderLink"] === stored);
    expect(added).toMatchObject({
      title: "Hoodie",
      price: "40",
      description: "",
      category: "Hoodie",
      uid,
      merchClicks: 0,
    });
    expect(added?.["imageURL"]).toMatch(/^http/);
  });
});
