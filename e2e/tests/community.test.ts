import type { Browser, Page } from "playwright-core";
import { describe, expect } from "vitest";

import { reachesRoute, routeUrl, signIn } from "../support/app";
import { test } from "../support/fixtures";
import { Person } from "../support/people";

// Two people sign in, make profiles, judge each other and match.
const kLongTestMs = 90000;
const kCategory = "producers";

interface Side {
  person: Person;
  page: Page;
  alerts: string[];
}

async function openSide(browser: Browser, person: Person): Promise<Side> {
  const context = await browser.newContext();
  context.setDefaultTimeout(10000);
  const page = await context.newPage();
  const alerts: string[] = [];
  page.on("dialog", (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await signIn(page, person.account);
  return { person, page, alerts };
}

/** Opens the category from the community entry, as a new visit. */
async function openCategory(page: Page): Promise<void> {
  await page.goto(routeUrl("/communities"));
  await page.getByRole("button", { name: "Producers" }).click();
  await reachesRoute(page, `/communities/${kCategory}`);
  await page.getByRole("heading", { name: "Producers" }).waitFor();
}

async function createProfile(page: Page, name: string, genres: string): Promise<void> {
  await openCategory(page);
  await page.getByRole("button", { name: "Add Profile" }).click();
  await page.getByRole("heading", { name: `Create ${kCategory} Profile` }).waitFor();
  await page.getByLabel("Name").fill(name);
  await page.getByLabel("Genres (comma separated)").fill(genres);
  await page.getByLabel("Credits").fill("First Light, Skyline");
  await page.getByRole("button", { name: "Save Profile" }).click();
  await reachesRoute(page, `/communities/${kCategory}`);
  await page.getByRole("button", { name: "Remove Profile" }).waitFor();
}

async function filterGenre(page: Page, genre: string): Promise<void> {
  await page.getByRole("button", { name: "🎛 Filter" }).click();
  await page.getByPlaceholder("z.B. Pop, Rap").fill(genre);
  await page.getByRole("button", { name: "Apply" }).click();
}

/** Holds the card, moves it `dx` pixels sideways and lets go. */
async function drag(page: Page, dx: number): Promise<void> {
  const box = await page.getByTestId("swipe-card").boundingBox();
  if (!box) throw new Error("no card to drag");
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let step = 1; step <= 10; step++) await page.mouse.move(x + (dx * step) / 10, y);
  await page.mouse.up();
}

/** The card's transform: "none" once it rests centred, upright and at normal size. */
function cardTransform(page: Page): Promise<string> {
  return page.getByTestId("swipe-card").evaluate((card) => getComputedStyle(card).transform);
}

describe("community swiping", () => {
  test(
    "two people make profiles, like each other and match",
    { timeout: kLongTestMs },
    async ({ browser }) => {
      const tag = `e2e${crypto.randomUUID().slice(0, 8)}`;
      const ada = await openSide(browser, await Person.listener("Ada Lind"));
      const ben = await openSide(browser, await Person.listener("Ben Okoro"));
      await createProfile(ada.page, "Ada", `${tag}, House`);
      await createProfile(ben.page, "Ben", tag);

      // Listed under the category they were made in.
      const producers = await ada.person.list("communities", kCategory, "users");
      const ours = producers.filter(({ id }) => id === ada.person.uid || id === ben.person.uid);
      expect(ours.map(({ data }) => data["communityRole"])).toEqual([kCategory, kCategory]);
      expect(await ada.person.read("communities", "singers", "users", ada.person.uid)).toBe(
        undefined,
      );

      // Ben finds Ada; a drag of exactly 150 px decides nothing, a longer one likes.
      await filterGenre(ben.page, tag);
      await ben.page.getByRole("heading", { name: "Ada" }).waitFor();
      await drag(ben.page, 150);
      await expect.poll(() => cardTransform(ben.page)).toBe("none");
      // A like whose commit fails brings the same card back to the middle.
      await ben.page.route("**/v1/commit", (route) => route.abort());
      await drag(ben.page, 220);
      await expect.poll(() => cardTransform(ben.page)).toBe("none");
      await ben.page.getByRole("heading", { name: "Ada" }).waitFor();
      await ben.page.unroute("**/v1/commit");
      await drag(ben.page, 220);
      await ben.page.getByText("No more users").waitFor();
      const bensSwipe = [
        "communities",
        kCategory,
        "users",
        ben.person.uid,
        "swipes",
        ada.person.uid,
      ];
      expect(await ben.person.read(...(bensSwipe as [string, ...string[]]))).toEqual({
        liked: true,
      });
      expect(ben.alerts).toEqual([]);
      // Applying a filter starts again at the first of the candidates loaded at opening.
      await filterGenre(ben.page, tag);
      await ben.page.getByRole("heading", { name: "Ada" }).waitFor();

      // Ada opens the category again and likes Ben back: a match.
      await openCategory(ada.page);
      await filterGenre(ada.page, tag);
      await ada.page.getByRole("heading", { name: "Ben" }).waitFor();
      await drag(ada.page, -140);
      await drag(ada.page, 260);
      await ada.page.getByText("No more users").waitFor();
      await expect.poll(() => ada.alerts).toEqual(["🎉 It's a match with Ben!"]);

      const matchOf = (holder: Person, other: Person) =>
        holder.read("users", holder.uid, "matches", other.uid);
      for (const [holder, other] of [
        [ada.person, ben.person],
        [ben.person, ada.person],
      ] as const) {
        expect(await matchOf(holder, other)).toMatchObject({ uid: other.uid, category: kCategory });
        expect(
          await holder.read("communities", kCategory, "users", holder.uid, "matches", other.uid),
        ).toMatchObject({ uid: other.uid, category: kCategory });
      }
    },
  );
});
