import { type NewSongInput, newSongRecord } from "../src/services/songs";

/** A published song record for tests: `songID` by `artistID`, with `fields` over plain defaults. */
export function testSongRecord(
  songID: string,
  artistID: string,
  fields: Partial<NewSongInput> = {},
): ReturnType<typeof newSongRecord> {
  return newSongRecord({
    songID,
    artistID,
    artist: "Artist",
    title: "Song",
    album: "",
    genre: "Pop",
    featured: false,
    featuredArtists: "",
    writtenBy: "W",
    producedBy: "P",
    samplesUsed: false,
    usedSamples: "",
    copyrightsDeclared: false,
    freeForAll: false,
    explicit: false,
    lyrics: null,
    songURL: "u",
    previewURL: "p",
    coverURL: "c",
    ...fields,
  });
}
