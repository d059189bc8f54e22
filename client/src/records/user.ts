import type { FieldValue, Timestamp } from "@lyravine/sdk";

/** `users/{uid}` as registration writes it, whole. */
export interface NewUserRecord {
  uid: string;
  email: string;
  name: string;
  name_lower: string;
  username: string;
  username_lower: string;
  isArtist: boolean;
  artistName: string;
  artistName_lower: string;
  genre: string;
  pushEnabled: boolean;
  allowsBookingRequests: boolean;
  createdAt: FieldValue;
  /** Upper case as typed, or null without a code. */
  affiliateCode: string | null;
  profileImageURL?: string;
}

/**
 * `users/{uid}` as readers see it: a missing text reads as empty, a missing boolean as false
 * and a missing list as empty. Fields the service keeps are absent until it writes them.
 */
export interface UserRecord {
  uid: string;
  email: string;
  name: string;
  username: string;
  isArtist: boolean;
  artistName: string;
  genre: string;
  profileImageURL: string;
  pushEnabled: boolean;
  allowsBookingRequests: boolean;
  createdAt: Timestamp | null;
  affiliateCode: string | null;
  libraryID: string;
  pinnedSongs: string[];
  likedPlaylists: string[];
  instagramName: string;
  tiktokName: string;
  youtubeLink: string;
  website: string;
  payPalLink: string;
  /** A missing value shows as visible. */
  isVisibleInSearch: boolean;
  isGoldMember: boolean;
  stripeAccountId?: string;
  isStripeOnboarded: boolean;
  stripeCustomerId?: string;
  isHottestArtist: boolean;
  genres: string[];
  photoURL: string;
  displayName: string;
  /** Seen counters of the notification kinds 0 to 6; a missing one reads as 0. */
  seenCounters: number[];
}

/** How a follow was made: the profile stamps the client's time, the live party the server's. */
export type FollowOrigin = "profile" | "party";

/** `users/{F}/following/{A}` and `users/{A}/followers/{F}`; only their existence matters. */
export interface FollowRecord {
  uid?: string;
  followed_at?: Timestamp;
  createdAt?: Timestamp | FieldValue;
}

/** `users/{uid}/fan_of/{uid}`: lets an artist hear their own songs in full. */
export interface SelfSupportRecord {
  artistID: string;
  became_fan_at: Timestamp;
}

/** The user record's links to other sites: each a full https address, or empty for none. */
export type LinkField = "instagramName" | "tiktokName" | "youtubeLink" | "website";
