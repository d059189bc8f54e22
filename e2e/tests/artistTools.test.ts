import { doc, setDoc, Timestamp } from "@lyravine/sdk";
import type { Page } from "playwright-core";
import { describe, expect } from "vitest";

import { demoAccount, reachesRoute, routeUrl, unlock } from "../support/app";
import { answerDialogs, signInToFeed, withOwnContext } from "../support/browsing";
import { test } from "../support/fixtures";
import { Person } from "../support/people";

// Long enough for two people taking turns in two browsers.
const kLongTestMs = 60000;
const kTheoTicketShop = "https://tickets.example/theo-b/night-drive-berlin";

const kBooking = [
  ["Location", "Kulturhaus Wedding, Berlin"],
  ["Date", "2027-03-03"],
  ["Type", "Club show"],
  ["Phone", "+49 30 1234567"],
  ["Email", "sven@example.org"],
  ["Additional Info", "Two sets of 40 minutes."],
] as const;

describe("booking requests", () => {
  test(
    "a request sent from the profile's menu is accepted in the artist's inbox",
    { timeout: kLongTestMs },
    async ({ page, browser }) => {
      const artist = await Person.artist("Bea Bookable", { allowsBookingRequests: true });
      const sender = await Person.listener("Sven Sender");
      const dialogs = answerDialogs(page);
      await signInToFeed(page, sender);
      await page.goto(routeUrl(`/user/${artist.uid}`));
      await page.getByRole("button", { name: "Artist menu" }).click();
      await page.getByRole("menuitem", { name: "Book" }).click();
      const form = page.getByRole("dialog", { name: "Booking Request" });
      for (const [label, value] of kBooking) await form.getByLabel(label).fill(value);
      await form.getByRole("button", { name: "Send Request" }).click();
      await form.waitFor({ state: "hidden" });
      expect(dialogs.messages).toEqual(["Booking request sent!"]);
      const sent = await sender.list("users", sender.uid, "sent_booking_requests");
      expect(sent).toHaveLength(1);

      await withOwnContext(browser, async (inbox) => {
        await signInToFeed(inbox, artist);
        await inbox.goto(routeUrl("/requests"));
        const card = inbox.getByRole("listitem", { name: "Sven Sender" });
        await card.getByText("Kulturhaus Wedding, Berlin").waitFor();
        expect(await card.locator(".booking-badge").textContent()).toBe("Open");
        await card.getByText("3 Mar 2027").waitFor();
        await card.getByRole("button", { name: "Accept" }).click();
        await card.locator(".booking-badge", { hasText: "Accepted" }).waitFor();
      });

      const bookingID = sent[0]?.id ?? "";
      const received = await artist.read(
        "users",
        artist.uid,
        "received_booking_requests",
        bookingID,
      );
      expect(received).toMatchObject({
        senderUID: sender.uid,
        accepted: 1,
        location: "Kulturhaus Wedding, Berlin",
      });
      expect(await sender.list("users", sender.uid, "sent_booking_requests")).toEqual([]);
      const news = await artist.list("users", artist.uid, "notifications", "6", "6");
      expect(news.map((entry) => entry.data)).toEqual([
        expect.objectContaining({ tag: 6, senderUID: sender.uid, artistID: artist.uid }),
      ]);
    },
  );
});

describe("tour dates", () => {
  test("'Buy Ticket' opens the ticket shop in a new tab", async ({ page }) => {
    const theo = demoAccount("artist2@demo.lyravine");
    const context = page.context();
    // The shop is outside this machine's reach: a small page stands in for it.
    await context.route("https://tickets.example/**", (route) =>
      route.fulfill({ contentType: "text/html", body: "<title>Ticket shop</title>" }),
    );
    await unlock(page);
    await page.goto(routeUrl(`/user/${theo.uid}/tourdates`));
    const show = page.locator(".tour-card", { hasText: "Night Drive Release Show" });
    // Only the concert with a shop offers tickets.
    await show.waitFor();
    expect(await page.getByRole("button", { name: "Buy Ticket" }).count()).toBe(1);

    const opened = context.waitForEvent("page");
    await show.getByRole("button", { name: "Buy Ticket" }).click();
    const shop = await opened;
    await shop.waitForURL(kTheoTicketShop);
    expect(shop.url()).toBe(kTheoTicketShop);
    expect(page.url()).toBe(routeUrl(`/user/${theo.uid}/tourdates`));
  });
});

/** Who opens the item: nobody signed in, another listener, or the artist who sells it. */
type Visitor = "signed out" | "a listener" | "its artist";

/** A new artist selling two items; answers the artist and the items' ids. */
async function artistWithMerch(): Promise<{ artist: Person; hoodie: string; cap: string }> {
  const artist = await Person.artist("Mona Merch");
  const item = async (title: string, price: string, category: string) => {
    const id = crypto.randomUUID();
    await setDoc(doc(artist.db, "users", artist.uid, "merch", id), {
      id,
      title,
      description: `${title} of the spring tour.`,
      imageURL: "",
      price,
      orderLink: "https://shop.example/mona",
      category,
      uid: artist.uid,
      date: Timestamp.now(),
      merchClicks: 0,
    });
    return id;
  };
  return {
    artist,
    hoodie: await item("Tour Hoodie", "45", "Hoodie"),
    cap: await item("Logo Cap", "20", "Cap"),
  };
}

async function visitAs(page: Page, visitor: Visitor, artist: Person): Promise<void> {
  if (visitor === "signed out") return unlock(page);
  const person = visitor === "its artist" ? artist : await Person.listener("Vera Visitor");
  await signInToFeed(page, person);
}

describe("merch", () => {
  const cases: { visitor: Visitor; views: number; name: string }[] = [
    { visitor: "signed out", views: 1, name: "counts a signed-out visitor's view" },
    { visitor: "a listener", views: 1, name: "counts a listener's view" },
    { visitor: "its artist", views: 0, name: "leaves the artist's own view uncounted" },
  ];
  for (const { visitor, views, name } of cases) {
    test(`opening an item from the store ${name}`, async ({ page }) => {
      const { artist, hoodie, cap } = await artistWithMerch();
      await visitAs(page, visitor, artist);
      await page.goto(routeUrl(`/user/${artist.uid}/merch`));
      await page.getByRole("button", { name: /Tour Hoodie/ }).click();
      await reachesRoute(page, `/merch/${artist.uid}/${hoodie}`);
      await page.getByRole("heading", { name: "TOUR HOODIE" }).waitFor();
      await page.getByText(`👀 ${views} views`).waitFor();

      const stored = async (id: string) =>
        (await artist.read("users", artist.uid, "merch", id))?.["merchClicks"];
      expect(await stored(hoodie)).toBe(views);
      expect(await stored(cap)).toBe(0);
    });
  }
});
