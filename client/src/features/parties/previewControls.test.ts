import { describe, expect, it } from "vitest";

import { partyOf } from "../../records/party";

import { previewControlsOf } from "./previewControls";

const kHost = "host-uid";
const kGuest = "guest-uid";
const kCoHost = "cohost-uid";

describe("previewControlsOf", () => {
  it.each([
    // viewer, status, price, ticket → main, buy, remind, cancel
    [kHost, "scheduled", 5, false, "Start Party", false, false, true],
    [kHost, "live", 5, false, "Go to Party", false, false, true],
    [kHost, "ended", 5, false, "Party Over", false, false, true],
    [kHost, "cancelled", 0, false, "Party Over", false, false, true],
    [kGuest, "scheduled", 5, false, "Waiting for Start", true, true, false],
    [kGuest, "scheduled", 5, true, "Waiting for Start", false, true, false],
    [kGuest, "scheduled", 0, false, "Waiting for Start", false, true, false],
    [kGuest, "live", 5, false, "Go to Party", true, false, false],
    [kGuest, "live", 0, false, "Go to Party", false, false, false],
    [kGuest, "ended", 5, false, "Party Over", false, false, false],
    [kGuest, "cancelled", 5, false, "Party Over", false, false, false],
    [kCoHost, "scheduled", 5, false, "Waiting for Start", false, true, false],
    [kCoHost, "live", 5, false, "Go to Party", false, false, false],
  ])(
    "%s, %s, €%d, ticket %s: %s, buy %s, remind %s, cancel %s",
    (viewer, status, price, ticket, main, buyTicket, reminder, cancel) => {
      const party = partyOf("p1", { artistID: kHost, coHostIDs: [kCoHost], status, price });
      const controls = previewControlsOf(party, viewer, ticket);
      expect(controls.main.label).toBe(main);
      expect(controls).toMatchObject({ buyTicket, reminder, cancel });
    },
  );

  it("treats a price of 0 as free even when the form said it was not free for all", () => {
    const party = partyOf("p1", { artistID: kHost, status: "scheduled", freeForAll: false });
    expect(previewControlsOf(party, kGuest, false).buyTicket).toBe(false);
  });
});
