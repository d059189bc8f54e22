import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import type { SongItem } from "../../records/song";

import { profileSongOrder } from "./songOrder";

function song(id: string, addedSeconds: number | null, isInAlbum = false): SongItem {
  return {
    id,
    songID: id,
    title: id,
    artist: "",
    artistID: "",
    album: "",
    albumID: "",
    isInAlbum,
    genre: "",
    songURL: "",
    previewURL: "",
    coverURL: "",
    date_added: addedSeconds === null ? null : new Timestamp(addedSeconds, 0),
    streams: 0,
  };
}

describe("profileSongOrder", () => {
  it.each([
    ["newest first", [song("old", 1), song("new", 3), song("mid", 2)], [], ["new", "mid", "old"]],
    [
      "pinned first, each group newest first",
      [song("a", 1), song("b", 4), song("c", 2), song("d", 3)],
      ["a", "c"],
      ["c", "a", "b", "d"],
    ],
    [
      "a missing date as the oldest",
      [song("undated", null), song("dated", 1)],
      [],
      ["dated", "undated"],
    ],
    [
      "album songs left out, pinned or not",
      [song("single", 1), song("in-album", 5, true), song("pinned-album", 6, true)],
      ["pinned-album"],
      ["single"],
    ],
    ["pins of deleted songs ignored", [song("a", 1), song("b", 2)], ["gone"], ["b", "a"]],
  ])("orders %s", (_, songs, pinned, expected) => {
    expect(profileSongOrder(songs, pinned).map((shown) => shown.id)).toEqual(expected);
  });
});
