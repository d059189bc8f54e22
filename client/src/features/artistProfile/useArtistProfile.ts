import { useRef } from "react";

import { showNotice } from "../../components/alerts";
import { useLoad } from "../../hooks/useLoad";
import type { AlbumRecord } from "../../records/album";
import type { SongItem } from "../../records/song";
import type { SupportLevel } from "../../records/support";
import type { UserRecord } from "../../records/user";
import { readOwnerAlbums } from "../../services/albums";
import { countPremiumMembers, isFollowing } from "../../services/artistProfile";
import { type ConnectionCounts, countConnections } from "../../services/connections";
import { sendNotification } from "../../services/notifications";
import { readOwnerSongs } from "../../services/songs";
import { readSupportLevel } from "../../services/support";
import { follow, readUser, unfollow } from "../../services/users";

import { newestFirst, newestFirstBy } from "./trackOrder";

/** What the page shows of one owner, as far as it could be read. */
export interface ProfileData {
  ownerId: string;
  /** Null when the owner has no record (or it could not be read). */
  owner: UserRecord | null;
  /** Newest first. */
  songs: SongItem[];
  /** Newest first. */
  albums: AlbumRecord[];
  /** Null when the counts could not be read. */
  counts: ConnectionCounts | null;
  /** Premium supporters: the Inner Circle's members. */
  members: number;
  following: boolean;
  /** The viewer's support when the page opened; "none" without a viewer. */
  support: SupportLevel;
}

const kNoSupport: SupportLevel = "none";

/** Each read stands alone: a failed one is logged and the page shows the others. */
function logged<Value>(read: Promise<Value>, fallback: Value): Promise<Value> {
  return read.catch((error: unknown) => {
    console.error("❌ Profile read failed:", error);
    return fallback;
  });
}

async function loadProfile(ownerId: string, viewer: string | null): Promise<ProfileData> {
  // The reads do not depend on each other, so they run together.
  const [owner, songs, albums, counts, members, following, support] = await Promise.all([
    logged(readUser(ownerId), null),
    logged(readOwnerSongs(ownerId), []),
    logged(readOwnerAlbums(ownerId), []),
    logged<ConnectionCounts | null>(countConnections(ownerId), null),
    logged(countPremiumMembers(ownerId), 0),
    viewer === null || viewer === ownerId ? false : logged(isFollowing(viewer, ownerId), false),
    viewer === null ? kNoSupport : logged(readSupportLevel(viewer, ownerId), kNoSupport),
  ]);
  return {
    ownerId,
    owner,
    songs: newestFirst(songs),
    albums: newestFirstBy(albums, (album) => album.date_created),
    counts,
    members,
    following,
    support,
  };
}

export interface ArtistProfileState {
  /** Undefined while loading. */
  profile: ProfileData | undefined;
  /** Follows or unfollows the owner; ignored while a change runs. */
  toggleFollow(): Promise<void>;
}

/**
 * Loads the profile of `ownerId` for `viewer` and runs the follow button. `onLoaded` receives
 * each finished load.
 */
export function useArtistProfile(
  ownerId: string,
  viewer: string | null,
  onLoaded: (profile: ProfileData) => void,
): ArtistProfileState {
  const [profile, change] = useLoad(
    `${ownerId}/${viewer ?? ""}`,
    () => loadProfile(ownerId, viewer),
    onLoaded,
  );
  const followRunning = useRef(false);

  /** Changes the shown profile only while it is still this owner's. */
  const changeOwn = (update: (shown: ProfileData) => ProfileData) =>
    change((shown) => (shown.ownerId === ownerId ? update(shown) : shown));

  async function toggleFollow(): Promise<void> {
    if (viewer === null) {
      showNotice("Bitte logge dich ein.");
      return;
    }
    if (followRunning.current || profile === undefined) return;
    followRunning.current = true;
    const wasFollowing = profile.following;
    try {
      if (wasFollowing) {
        await unfollow(viewer, ownerId);
      } else {
        await follow(viewer, ownerId, "profile");
        await sendNotification({ tag: 1, artistID: ownerId, songID: "", toUID: ownerId });
      }
    } catch (error) {
      console.error("❌ Follow change failed:", error);
      followRunning.current = false;
      return;
    }
    changeOwn((shown) => ({ ...shown, following: !wasFollowing }));
    try {
      const counts = await countConnections(ownerId);
      changeOwn((shown) => ({ ...shown, counts }));
    } catch (error) {
      console.error("❌ Profile read failed:", error);
    } finally {
      followRunning.current = false;
    }
  }

  return { profile, toggleFollow };
}
