import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { displayOrder, playQueue } from "./trackOrder";

/** Just what the order reads: the id, the date, the lock. */
interface Row {
  id: string;
  date_added: Timestamp | null;
  preRelease?: boolean;
}

function row(id: string, millis: number | null, preRelease?: boolean): Row {
  const song: Row = { id, date_added: millis === null ? null : Timestamp.fromMillis(millis) };
  if (preRelease !== undefined) song.preRelease = preRelease;
  return song;
}

const ids = (songs: Row[]) => songs.map((song) => song.id);

type Case = [string, Row[], string[], string[], string[]];

describe("the track list", () => {
  it.each<Case>([
    [
      "newest first, songs without a date last in their stored order",
      [row("undated-1", null), row("old", 1), row("new", 3), row("undated-2", null), row("mid", 2)],
      [],
      ["new", "mid", "old", "undated-1", "undated-2"],
      ["new", "mid", "old", "undated-1", "undated-2"],
    ],
    [
      "pinned songs first, each group newest first; the queue ignores pins",
      [row("a", 1), row("b", 2), row("c", 3), row("d", 4)],
      ["a", "c"],
      ["c", "a", "d", "b"],
      ["d", "c", "b", "a"],
    ],
    [
      "a locked song is listed by its date, even pinned, but never queued",
      [row("locked", 9, true), row("pinned-locked", 1, true), row("a", 5), row("b", 3, false)],
      ["pinned-locked", "b"],
      ["b", "pinned-locked", "locked", "a"],
      ["a", "b"],
    ],
    [
      "a pin naming a deleted song changes nothing",
      [row("a", 1), row("b", 2)],
      ["gone"],
      ["b", "a"],
      ["b", "a"],
    ],
    ["no songs", [], ["a"], [], []],
  ])("%s", (_, songs, pinned, shown, queued) => {
    expect(ids(displayOrder(songs, pinned))).toEqual(shown);
    expect(ids(playQueue(songs))).toEqual(queued);
  });
});
