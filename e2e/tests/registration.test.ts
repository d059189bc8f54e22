import { randomUUID } from "node:crypto";

import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { affiliateCode, signInFailure, storedAccount } from "../support/accounts";
import { reachesRoute, routeUrl, unlock } from "../support/app";
import { test } from "../support/fixtures";
import { kFlaggedPicture } from "../support/pictures";

const kPassword = "pass-1234";

interface Registration {
  email: string;
  repassword?: string;
  picture?: Buffer;
  artist?: { artistName: string; genre: string; affiliateCode?: string };
}

function newEmail(kind: string): string {
  return `${kind}-${randomUUID()}@e2e.lyravine`;
}

/** Fills the registration form as a person would and presses "Register". */
async function register(page: Page, registration: Registration): Promise<void> {
  await unlock(page);
  await page.goto(routeUrl("/register"));
  await page.getByPlaceholder("Username").fill("Mira_K");
  await page.getByPlaceholder("Name", { exact: true }).fill("Mira Kern");
  await page.getByPlaceholder("E-Mail").fill(registration.email);
  await page.getByPlaceholder("Password", { exact: true }).fill(kPassword);
  await page.getByPlaceholder("Re-Enter Password").fill(registration.repassword ?? kPassword);
  if (registration.picture) {
    await page.getByLabel("Choose Profile Image").setInputFiles({
      name: "portrait.png",
      mimeType: "image/png",
      buffer: registration.picture,
    });
  }
  const artist = registration.artist;
  if (artist) {
    await page.getByLabel("Are you an Artist?").check();
    await page.getByPlaceholder("Artist Name").fill(artist.artistName);
    await page.getByRole("combobox").selectOption(artist.genre);
    if (artist.affiliateCode !== undefined) {
      await page.getByLabel("Do you have an Affiliate Code?").check();
      await page.getByPlaceholder("Affiliate Code").pressSequentially(artist.affiliateCode);
    }
  }
  await page.getByRole("button", { name: "Register", exact: true }).click();
}

/** After a refused registration: the view stays, ready for another try. */
async function staysOnRegistration(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Register", exact: true }).waitFor();
  expect(await page.getByRole("button", { name: "Register", exact: true }).isEnabled()).toBe(true);
  expect(new URL(page.url()).hash).toBe("#/register");
}

describe("registration", () => {
  test("a listener gets a user record and lands on the profile", async ({ page }) => {
    const email = newEmail("listener");
    await register(page, { email });
    await reachesRoute(page, "/profile");

    const stored = await storedAccount(email, kPassword);
    expect(stored.record).toMatchObject({
      uid: stored.uid,
      email,
      name: "Mira Kern",
      name_lower: "mira kern",
      username: "Mira_K",
      username_lower: "mira_k",
      isArtist: false,
      artistName: "",
      genre: "",
      pushEnabled: true,
      allowsBookingRequests: false,
      affiliateCode: null,
    });
    expect(stored.selfSupport).toBe(false);
  });

  test("an artist with a valid code is welcomed and hears their own songs", async ({ page }) => {
    const email = newEmail("artist");
    // Typed in lower case with a trailing blank: checked trimmed, stored as typed (upper case).
    const artist = { artistName: "Nachtfalter", genre: "Blues", affiliateCode: "demo-valid " };
    await register(page, { email, artist });
    await reachesRoute(page, "/welcome-artist");
    await page.getByRole("heading", { name: "Willkommen bei Lyravine!" }).waitFor();

    const stored = await storedAccount(email, kPassword);
    expect(stored.record).toMatchObject({
      isArtist: true,
      artistName: "Nachtfalter",
      artistName_lower: "nachtfalter",
      genre: "Blues",
      affiliateCode: "DEMO-VALID ",
    });
    expect(stored.selfSupport).toBe(true);
    // The check only reads the code.
    expect(await affiliateCode("DEMO-VALID")).toMatchObject({ openAmountOfUses: 5 });
  });

  test("an artist without an artist name goes to the profile unsupported", async ({ page }) => {
    const email = newEmail("nameless");
    await register(page, { email, artist: { artistName: "", genre: "Funk" } });
    await reachesRoute(page, "/profile");

    const stored = await storedAccount(email, kPassword);
    expect(stored.record).toMatchObject({ isArtist: true, artistName: "", genre: "Funk" });
    expect(stored.selfSupport).toBe(false);
  });

  test.for([
    ["DEMO-DISABLED", "Affiliate code disabled"],
    ["DEMO-USED-UP", "Code fully used"],
    ["NO-SUCH-CODE", "Invalid affiliate code"],
  ] as const)(
    "the code %s is refused with %s and no account",
    async ([code, message], { page, alerts }) => {
      const email = newEmail("refused");
      await register(page, {
        email,
        artist: { artistName: "Echo", genre: "Dance", affiliateCode: code },
      });
      await expect.poll(() => alerts).toEqual([message]);
      await staysOnRegistration(page);
      expect(await signInFailure(email, kPassword)).toBe("auth/invalid-credential");
    },
  );

  test("different passwords are refused before anything is created", async ({ page, alerts }) => {
    const email = newEmail("mismatch");
    await register(page, { email, repassword: "pass-4321" });
    await expect.poll(() => alerts).toEqual(["Passwords do not match"]);
    await staysOnRegistration(page);
    expect(await signInFailure(email, kPassword)).toBe("auth/invalid-credential");
  });

  test("a refused picture leaves the account without a user record", async ({ page, alerts }) => {
    const email = newEmail("picture");
    await register(page, { email, picture: kFlaggedPicture });
    await expect
      .poll(() => alerts)
      .toEqual([
        "Bild kann nicht verwendet werden: Dieses Bild scheint unangemessene Inhalte zu enthalten.",
      ]);
    await staysOnRegistration(page);

    const stored = await storedAccount(email, kPassword);
    expect(stored.record).toBeUndefined();
  });
});
