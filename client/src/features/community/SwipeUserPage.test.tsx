import { createUserWithEmailAndPassword, doc, getDoc } from "@lyravine/sdk";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../../test/commits";
import { auth, db } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import { profileRecordOf } from "../../records/communityProfile";
import { readCandidates, recordSwipe, writeProfile } from "../../services/community";

import SwipeUserPage from "./SwipeUserPage";

const kCategory = "instrumentalists";
// Other test files share the service: this file's people carry a genre of their own.
const kTag = `polka${crypto.randomUUID().slice(0, 8)}`;

let me = "";
const others: Record<"named" | "blank" | "judged", string> = { named: "", blank: "", judged: "" };

async function signUpWithProfile(fields: { name: string; genres: string }): Promise<string> {
  const email = `swipe-${crypto.randomUUID()}@t.lv`;
  const { uid } = (await createUserWithEmailAndPassword(auth, email, "swipe-pass")).user;
  const input = {
    uid,
    category: kCategory,
    birthdate: "1990-05-01",
    location: "",
    credits: "",
    manages: "",
    languages: [],
    ...fields,
  };
  await writeProfile(profileRecordOf(input, null));
  return uid;
}

beforeAll(async () => {
  others.named = await signUpWithProfile({ name: "Pia", genres: `${kTag}, Rap` });
  others.blank = await signUpWithProfile({ name: "", genres: `${kTag}x` });
  others.judged = await signUpWithProfile({ name: "Judged", genres: kTag });
  // The last sign-up stays signed in: the view is this user's.
  me = await signUpWithProfile({ name: "Me", genres: kTag });
  await recordSwipe({ category: kCategory, me, other: others.judged, liked: false });
});

afterEach(() => {
  vi.restoreAllMocks();
});

function Where() {
  const { pathname, state } = useLocation();
  const handedOver = (state as { user?: { name?: string } } | null)?.user?.name;
  return <p>{`At ${pathname}${handedOver === undefined ? "" : ` with ${handedOver}`}`}</p>;
}

function renderAt(category: string) {
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={[`/communities/${category}`]}>
        <Routes>
          <Route path="/communities/:category" element={<SwipeUserPage />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

async function applyGenreFilter(text: string) {
  const user = userEvent.setup();
  await user.click(await screen.findByRole("button", { name: "🎛 Filter" }));
  const dialog = screen.getByRole("dialog", { name: "Filter" });
  const field = within(dialog).getByPlaceholderText("z.B. Pop, Rap");
  await user.clear(field);
  if (text !== "") await user.type(field, text);
  await user.click(within(dialog).getByRole("button", { name: "Apply" }));
}

describe("candidates", () => {
  it("leave out the own profile and everyone judged before", async () => {
    const ids = (await readCandidates(kCategory, me)).map((profile) => profile.uid);
    expect(ids).toEqual(expect.arrayContaining([others.named, others.blank]));
    expect(ids).not.toContain(me);
    expect(ids).not.toContain(others.judged);
  });
});

describe("SwipeUserPage", () => {
  it("shows one filtered candidate at a time with the card's fallbacks", async () => {
    renderAt(kCategory);
    expect(await screen.findByRole("button", { name: "Remove Profile" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Instrumentalists" })).toBeTruthy();

    await applyGenreFilter(`  ${kTag.toUpperCase()} `);
    const card = await screen.findByTestId("swipe-card");
    expect(within(card).getByRole("heading", { name: "Pia" })).toBeTruthy();
    expect(within(card).getByTestId("swipe-card-genres").textContent).toBe(`${kTag}, Rap`);
    expect(within(card).getByText(`Age: ${new Date().getFullYear() - 1990}`)).toBeTruthy();
    expect(within(card).getByText("Location: –")).toBeTruthy();

    await applyGenreFilter(`${kTag}x`);
    const blank = await screen.findByRole("heading", { name: "Unnamed" });
    const blankCard = screen.getByTestId("swipe-card");
    expect(blank).toBeTruthy();
    expect(within(blankCard).getByRole("img").getAttribute("src")).toBe("/placeholder.png");

    await applyGenreFilter("nothing-like-this");
    expect(await screen.findByText("No more users")).toBeTruthy();
  });

  it("opens the credits view with the candidate's profile", async () => {
    renderAt(kCategory);
    await applyGenreFilter(`${kTag}, rap`);
    const card = await screen.findByTestId("swipe-card");
    fireEvent.click(within(card).getByRole("button", { name: "Info" }));
    expect(await screen.findByText("At /credits with Pia")).toBeTruthy();
  });

  it("shows no profile control and writes nothing for an unknown category", async () => {
    const commits = recordCommits();
    renderAt("foo");
    expect(await screen.findByText("No more users")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Profile/ })).toBeNull();
    expect(commits).toEqual([]);
  });

  it("removes the own profile at once and offers to add one", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderAt(kCategory);
    await userEvent.click(await screen.findByRole("button", { name: "Remove Profile" }));
    expect(await screen.findByRole("button", { name: "Add Profile" })).toBeTruthy();
    expect(alert).toHaveBeenCalledWith("Profil wurde entfernt.");
    expect((await getDoc(doc(db, "communities", kCategory, "users", me))).exists()).toBe(false);

    await userEvent.click(screen.getByRole("button", { name: "Add Profile" }));
    expect(await screen.findByText(`At /communities/create/${kCategory}`)).toBeTruthy();
  });
});
