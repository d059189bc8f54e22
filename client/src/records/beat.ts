import type { DocumentData, FieldValue, Timestamp } from "@lyravine/sdk";

import { flagField, numberField, stampField, textField, textsField } from "./fieldReaders";
import { kGenres } from "./genres";

/** A beat as the marketplace reads it: any copy, with its document id as `id`. */
export interface Beat {
  id: string;
  producer: string;
  title: string;
  title_lower: string;
  /** In the order they were ticked. */
  genres: string[];
  tags: string[];
  copyrights_declared: boolean;
  /** True when samples are used, else empty text. */
  samples_used: true | "";
  date_added: Timestamp | null;
  beatURL: string;
  coverURL: string;
  beatID: string;
  producerID: string;
  /** The uploader; decides whose beat it is. */
  uid: string;
  likes: string[];
  streams: number;
}

/** What an upload writes into every copy; the server stamps `date_added`. */
export type NewBeatRecord = Omit<Beat, "id" | "date_added" | "likes" | "streams"> & {
  date_added: FieldValue;
};

export interface LikeMarker {
  likedDate: Timestamp;
}

export interface BeatRequest {
  email: string;
  name: string;
  requestDate: Timestamp | null;
  beatID: string;
  producerID: string;
  producer: string;
  senderUID: string;
  requestID: string;
}

/** The genres a beat is filed under, in the catalogue's order. */
export const kBeatGenres: readonly string[] = kGenres;

export function beatOf(id: string, data: DocumentData): Beat {
  return {
    id,
    producer: textField(data["producer"]),
    title: textField(data["title"]),
    title_lower: textField(data["title_lower"]),
    genres: textsField(data["genres"]),
    tags: textsField(data["tags"]),
    copyrights_declared: flagField(data["copyrights_declared"]),
    samples_used: data["samples_used"] === true ? true : "",
    date_added: stampField(data["date_added"]),
    beatURL: textField(data["beatURL"]),
    coverURL: textField(data["coverURL"]),
    beatID: textField(data["beatID"]) || id,
    producerID: textField(data["producerID"]),
    uid: textField(data["uid"]),
    likes: textsField(data["likes"]),
    streams: numberField(data["streams"]),
  };
}

export function beatRequestOf(data: DocumentData): BeatRequest {
  return {
    email: textField(data["email"]),
    name: textField(data["name"]),
    requestDate: stampField(data["requestDate"]),
    beatID: textField(data["beatID"]),
    producerID: textField(data["producerID"]),
    producer: textField(data["producer"]),
    senderUID: textField(data["senderUID"]),
    requestID: textField(data["requestID"]),
  };
}

/**
 * The tags field split at every single space, each piece as typed: "#" stays, two spaces in a
 * row give an empty tag. An empty field gives no tags.
 */
export function splitTags(text: string): string[] {
  return text === "" ? [] : text.split(" ");
}

/**
 * A stored tag as the card shows it, after one "#": the upload hint asks for "#tag1 #tag2", and
 * a "#" typed in front is kept in the record, so it is not doubled.
 */
export function tagLabel(tag: string): string {
  return tag.startsWith("#") ? tag : `#${tag}`;
}

/**
 * Merges the genre lists read one after the other: each beat once, at the place where it was
 * first read, with the copy read last.
 */
export function mergeGenreLists(lists: readonly (readonly Beat[])[]): Beat[] {
  const merged = new Map<string, Beat>();
  for (const list of lists) {
    for (const beat of list) merged.set(beat.id, beat);
  }
  return [...merged.values()];
}

/**
 * The beats matching the search text: lower-cased and split at blanks, a beat matches when one
 * piece is contained in its title, its producer or one of its tags. No pieces: every beat.
 */
export function searchBeats(beats: readonly Beat[], text: string): Beat[] {
  const pieces = text
    .toLowerCase()
    .split(/\s+/)
    .filter((piece) => piece !== "");
  if (pieces.length === 0) return [...beats];
  return beats.filter((beat) => {
    const fields = [beat.title, beat.producer, ...beat.tags].map((field) => field.toLowerCase());
    return pieces.some((piece) => fields.some((field) => field.includes(piece)));
  });
}
