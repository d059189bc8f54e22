import { collection, createUserWithEmailAndPassword, getDocs } from "@lyravine/sdk";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { auth, db } from "../../backend";

import { AddConcertDialog } from "./AddConcertDialog";

const kOffMap =
  "⚠️ We could not find this city on the map, so this concert won't appear in nearby searches.";

let uid = "";

beforeAll(async () => {
  const email = `city-check-${crypto.randomUUID()}@t.lv`;
  uid = (await createUserWithEmailAndPassword(auth, email, "city-pass")).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function storedNames(): Promise<unknown[]> {
  const snapshot = await getDocs(collection(db, "users", uid, "tours"));
  return snapshot.docs.map((entry) => entry.data()?.["concertName"]);
}

function renderDialog() {
  const saved = vi.fn();
  render(<AddConcertDialog uid={uid} onSaved={saved} onCancel={() => undefined} />);
  return { saved, dialog: within(screen.getByRole("dialog", { name: "Add Concert" })) };
}

async function fillIn(dialog: ReturnType<typeof renderDialog>["dialog"], place: string[]) {
  const user = userEvent.setup();
  const [name = "", city = "", country = ""] = place;
  await user.type(dialog.getByLabelText("Concert Name"), name);
  await user.type(dialog.getByLabelText("City"), city);
  await user.type(dialog.getByLabelText("Country"), country);
  fireEvent.change(dialog.getByLabelText("Date and time"), {
    target: { value: "2027-05-05T20:00" },
  });
  return user;
}

describe("AddConcertDialog's city check", () => {
  it("warns once the city field is left and after saving, and still saves", async () => {
    const { saved, dialog } = renderDialog();
    const user = await fillIn(dialog, ["Lost Show", "Qwzxvyt", "Germany"]);
    await user.click(dialog.getByLabelText("Price (€)"));
    expect(await dialog.findByText(kOffMap)).toBeTruthy();

    await user.click(dialog.getByRole("button", { name: "Save" }));
    expect(await dialog.findByText("Tour saved.")).toBeTruthy();
    expect(dialog.getByText(kOffMap)).toBeTruthy();
    expect(await storedNames()).toContain("Lost Show");
    expect(saved).not.toHaveBeenCalled();
    await user.click(dialog.getByRole("button", { name: "OK" }));
    expect(saved).toHaveBeenCalledTimes(1);
  });

  it("says nothing for a city on the map and closes on save", async () => {
    const logged = vi.spyOn(console, "error");
    const { saved, dialog } = renderDialog();
    const user = await fillIn(dialog, ["Found Show", "Berlin", "Germany"]);
    await user.click(dialog.getByLabelText("Price (€)"));
    await user.click(dialog.getByRole("button", { name: "Save" }));
    await vi.waitFor(() => expect(saved).toHaveBeenCalledTimes(1));
    expect(screen.queryByText(kOffMap)).toBeNull();
    expect(logged).not.toHaveBeenCalled();
    expect(await storedNames()).toContain("Found Show");
  });

  it("logs a failed check and saves without a warning", async () => {
    const original = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) =>
      String(input).endsWith("/lookUpCityV1")
        ? Promise.reject(new TypeError("Failed to fetch"))
        : original(input, init),
    );
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { saved, dialog } = renderDialog();
    const user = await fillIn(dialog, ["Offline Show", "Qwzxvyt", "Germany"]);
    await user.click(dialog.getByRole("button", { name: "Save" }));
    await vi.waitFor(() => expect(saved).toHaveBeenCalledTimes(1));
    expect(logged).toHaveBeenCalledWith("❌ City lookup failed:", expect.anything());
    expect(screen.queryByText(kOffMap)).toBeNull();
    expect(await storedNames()).toContain("Offline Show");
  });
});
