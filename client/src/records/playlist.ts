import type { Timestamp } from "@lyravine/sdk";

/**
 * A playlist copy as readers see it: a missing boolean reads as false, a missing list as
 * empty, a missing number as 0, a missing text as empty and a missing timestamp as null.
 */
export interface PlaylistRecord {
  id: string;
  name: string;
  /** An older display name some stored playlists carry. */
  title: string;
  owner: string;
  ownerUID: string;
  createdAt: Timestamp | null;
  isShared: boolean;
  isPublic: boolean;
  members: string[];
  /** Song ids in play order. */
  songs: string[];
  likedBy: string[];
  likeCount: number;
  lastEdited: Timestamp | null;
  playlistScore: number;
  coverURLs: string[];
  name_lower: string;
  dominantGenre: string;
  genrePercentage: number;
}

/** Where a playlist is created: the two views write slightly different copies. */
export type PlaylistOrigin = "playlists-view" | "selector";
