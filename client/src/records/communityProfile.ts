import { type DocumentData, Timestamp } from "@lyravine/sdk";

import { textField, textsField } from "./fieldReaders";

/** The profile fields that only some categories carry. */
export type ExtraProfileField = "credits" | "languages" | "manages";

/** The icons of the category tiles (drawn in features/community). */
export type CategoryIconName =
  "microphone" | "sliders" | "audioLines" | "briefcase" | "drum" | "pen" | "guitar";

/** One tile of the community entry view. */
export interface CommunityTile {
  label: string;
  icon: CategoryIconName;
  route: string;
  /** The category key under `communities`; null for the beats marketplace, which has none. */
  category: string | null;
}

/** The tiles in the order the entry view shows them. */
export const kCommunityTiles: readonly CommunityTile[] = [
  { label: "Singers", icon: "microphone", route: "/communities/singers", category: "singers" },
  { label: "Producers", icon: "sliders", route: "/communities/producers", category: "producers" },
  {
    label: "Engineers",
    icon: "audioLines",
    route: "/communities/engineers",
    category: "engineers",
  },
  { label: "Managers", icon: "briefcase", route: "/communities/managers", category: "managers" },
  { label: "Beats", icon: "drum", route: "/communities/beats", category: null },
  { label: "Songwriters", icon: "pen", route: "/communities/writers", category: "writers" },
  {
    label: "Instrumentalists",
    icon: "guitar",
    route: "/communities/instrumentalists",
    category: "instrumentalists",
  },
];

/** Each swipe category with the extra fields its profiles carry, in form order. */
const kExtraFields: Readonly<Record<string, readonly ExtraProfileField[]>> = {
  singers: ["languages"],
  producers: ["credits"],
  engineers: ["credits"],
  managers: ["manages"],
  writers: ["credits", "languages"],
  instrumentalists: [],
};

/** Whether the key names a swipe category; any other route segment has no profiles. */
export function isCommunityCategory(key: string): boolean {
  return Object.hasOwn(kExtraFields, key);
}

/** The extra fields of a category; none for an unknown key. */
export function extraFieldsOf(category: string): readonly ExtraProfileField[] {
  return isCommunityCategory(category) ? (kExtraFields[category] ?? []) : [];
}

/** Singers open the artist profile from their card; every other category the credits view. */
export function infoOpensArtistProfile(category: string): boolean {
  return category === "singers";
}

/** The languages of the profile form and the filter dialog, in this order. */
export const kCommunityLanguages: readonly string[] = [
  "German",
  "English",
  "Spanish",
  "French",
  "Italian",
  "Arabic",
  "Persian",
  "Indian",
  "Korean",
  "Japanese",
  "Chinese",
];

/** `communities/{category}/users/{uid}` as stored; fields that do not apply are absent. */
export interface CommunityProfileRecord {
  uid: string;
  communityRole: string;
  name: string;
  /** The form's ISO calendar date as text ("" when blank); older records hold a timestamp. */
  birthdate: string | Timestamp;
  location: string;
  genres: string[];
  credits?: string[];
  languages?: string[];
  manages?: string[];
  profileImageURL?: string;
}

/** A profile as the swipe view shows it: the readers' defaults plus the stored fields as read. */
export interface CommunityProfile {
  uid: string;
  name: string;
  location: string;
  profileImageURL: string;
  /** Null when the field is missing: the card then says there are no genres. */
  genres: string[] | null;
  /** Null when the field is missing: such a profile fails any language filter. */
  languages: string[] | null;
  birthdate: unknown;
  /** The stored fields, handed to the credits view whole. */
  data: DocumentData;
}

/** Swipe record `communities/{category}/users/{uid}/swipes/{otherUid}`. */
export interface SwipeRecord {
  liked: boolean;
}

/** Match record, in four copies (two under `communities`, two under `users`). */
export interface MatchRecord {
  matchDate: Timestamp;
  /** The other user's id, equal to the document id. */
  uid: string;
  category: string;
}

function listOrNull(value: unknown): string[] | null {
  return Array.isArray(value) ? textsField(value) : null;
}

/** Reads a stored profile; a profile with missing fields is still shown, with fallbacks. */
export function communityProfileOf(id: string, data: DocumentData): CommunityProfile {
  return {
    uid: id,
    name: textField(data["name"]),
    location: textField(data["location"]),
    profileImageURL: textField(data["profileImageURL"]),
    genres: listOrNull(data["genres"]),
    languages: listOrNull(data["languages"]),
    birthdate: data["birthdate"],
    data,
  };
}

/** A form field of comma-separated entries: each piece trimmed; an empty field gives [""]. */
export function commaList(text: string): string[] {
  return text.split(",").map((piece) => piece.trim());
}

/** What the profile form holds when it is saved. */
export interface ProfileFormInput {
  uid: string;
  category: string;
  name: string;
  /** The date field's value: ISO calendar date text, or "" when left blank. */
  birthdate: string;
  location: string;
  genres: string;
  credits: string;
  manages: string;
  languages: readonly string[];
}

/** The record the form writes: the common fields plus only the category's extra fields. */
export function profileRecordOf(
  input: ProfileFormInput,
  profileImageURL: string | null,
): CommunityProfileRecord {
  const record: CommunityProfileRecord = {
    uid: input.uid,
    communityRole: input.category,
    name: input.name,
    birthdate: input.birthdate,
    location: input.location,
    genres: commaList(input.genres),
  };
  const extra = extraFieldsOf(input.category);
  if (extra.includes("credits")) record.credits = commaList(input.credits);
  if (extra.includes("manages")) record.manages = commaList(input.manages);
  if (extra.includes("languages")) {
    record.languages = kCommunityLanguages.filter((name) => input.languages.includes(name));
  }
  if (profileImageURL !== null) record.profileImageURL = profileImageURL;
  return record;
}

const kIsoDate = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The calendar year of a stored birth date: a timestamp or the form's ISO date text. */
function birthYear(birthdate: unknown): number | null {
  if (birthdate instanceof Timestamp) return birthdate.toDate().getFullYear();
  if (typeof birthdate !== "string") return null;
  const parts = kIsoDate.exec(birthdate.trim());
  if (!parts) return null;
  const [, year, month, day] = parts.map(Number);
  if (year === undefined || month === undefined || day === undefined) return null;
  const date = new Date(Date.UTC(year, month - 1, day));
  // Rejects dates that roll over, such as 2001-02-30.
  return date.getUTCMonth() === month - 1 && date.getUTCDate() === day ? year : null;
}

/** The age a card shows: this calendar year minus the birth year; null when there is none. */
export function ageOf(birthdate: unknown, now: Date = new Date()): number | null {
  const year = birthYear(birthdate);
  return year === null ? null : now.getFullYear() - year;
}
