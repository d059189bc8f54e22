import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { type TourRecord, tourRecordOf } from "../../records/tour";

import { calendarAddress, mapAddress, ticketAddress, tourMapAddress } from "./tourLinks";

function tour(fields: Record<string, unknown>): TourRecord {
  return tourRecordOf("t1", {
    concertName: "Night & Day",
    venue: "Hall #1",
    location: "Main St 5/7",
    city: "Köln",
    country: "DE",
    date: Timestamp.fromDate(new Date("2027-03-03T19:30:05Z")),
    ...fields,
  });
}

describe("calendar address", () => {
  it.each([
    [
      "a named concert",
      tour({}),
      "https://calendar.google.com/calendar/render?action=TEMPLATE&text=Night%20%26%20Day" +
        "&dates=20270303T193005Z%2F20270303T193005Z&details=Hall%20%231%2C%20K%C3%B6ln%2C%20DE" +
        "&location=Main%20St%205%2F7",
    ],
    [
      "a concert without a name or address",
      tour({ concertName: "", location: "" }),
      "https://calendar.google.com/calendar/render?action=TEMPLATE&text=Concert" +
        "&dates=20270303T193005Z%2F20270303T193005Z&details=Hall%20%231%2C%20K%C3%B6ln%2C%20DE" +
        "&location=",
    ],
    ["a concert without a date", tour({ date: null }), null],
  ])("for %s", (_, concert, address) => {
    expect(calendarAddress(concert)).toBe(address);
  });
});

describe("map address", () => {
  it.each([
    [
      tourMapAddress(tour({})),
      "https://www.google.com/maps/search/?api=1&query=Hall%20%231%2C%20Main%20St%205%2F7%2C%20K%C3%B6ln%2C%20DE",
    ],
    [
      mapAddress("Tor 3 & Hof?x=1"),
      "https://www.google.com/maps/search/?api=1&query=Tor%203%20%26%20Hof%3Fx%3D1",
    ],
  ])("%s", (address, expected) => {
    expect(address).toBe(expected);
  });
});

describe("ticket address", () => {
  it.each([
    [
      true,
      "https://tickets.example.com/a?b=1",
      { ok: true, url: "https://tickets.example.com/a?b=1" },
    ],
    [true, "  tickets.example.com/night ", { ok: true, url: "https://tickets.example.com/night" }],
    [true, "http://tickets.example.com", { ok: true, url: "http://tickets.example.com/" }],
    [true, "javascript:alert(1)", { ok: false }],
    [true, "data:text/html,<b>x</b>", { ok: false }],
    [true, "mailto:box@example.com", { ok: false }],
    [true, "", null],
    [true, "   ", null],
    [false, "https://tickets.example.com", null],
  ])("sold %s, shop %j", (ticketsAvailable, ticketPlatform, expected) => {
    const address = ticketAddress(tour({ ticketsAvailable, ticketPlatform }));
    if (expected === null) expect(address).toBeNull();
    else expect(address).toMatchObject(expected);
  });

  it("gives the reason for a refused shop", () => {
    const address = ticketAddress(tour({ ticketsAvailable: true, ticketPlatform: "mailto:x@y.z" }));
    expect(address).toEqual({ ok: false, reason: 'Links starting with "mailto:" are not opened.' });
  });
});
