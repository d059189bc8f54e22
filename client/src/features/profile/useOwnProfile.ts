import { askForText, askUser, reportFailure } from "../../components/alerts";
import { useLoad } from "../../hooks/useLoad";
import type { AlbumRecord } from "../../records/album";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import { readOwnerAlbums } from "../../services/albums";
import { type ConnectionCounts, countConnections } from "../../services/connections";
import { deletePublishedAlbum, deletePublishedSong } from "../../services/publishedDeletion";
import { readOwnerSongs } from "../../services/songs";
import {
  PinLimitReached,
  pinSong,
  readPayoutReady,
  readUser,
  unpinSong,
  writeLink,
} from "../../services/users";

import { linkAddressFor, type ProfileLink } from "./profileLinks";
import { profileSongOrder } from "./songOrder";

const kPinLimitText = "Du kannst maximal 3 Songs pinnen.";

function newestAlbumsFirst(albums: AlbumRecord[]): AlbumRecord[] {
  const millis = (album: AlbumRecord) => album.date_created?.toMillis() ?? 0;
  return [...albums].sort((a, b) => millis(b) - millis(a));
}

/** What the page shows once the user record has been read. */
export interface OwnProfile {
  user: UserRecord;
  /** Every song the user published; the list shows the single songs of it. */
  songs: SongItem[];
  albums: AlbumRecord[];
}

/** Null while the page stays on its loading text: no record, or it could not be read. */
async function loadProfile(uid: string): Promise<OwnProfile | null> {
  try {
    const [user, songs, albums] = await Promise.all([
      readUser(uid),
      readOwnerSongs(uid),
      readOwnerAlbums(uid),
    ]);
    return user && { user, songs, albums: newestAlbumsFirst(albums) };
  } catch (error) {
    console.error("Fehler beim Laden des Profils:", error);
    return null;
  }
}

async function loadCounts(uid: string): Promise<ConnectionCounts | null> {
  try {
    return await countConnections(uid);
  } catch (error) {
    console.error("Fehler beim Laden der Zahlen:", error);
    return null;
  }
}

/** A failed read counts as not ready. */
async function loadPayoutReady(uid: string): Promise<boolean> {
  try {
    return await readPayoutReady(uid);
  } catch (error) {
    console.error("Stripe Setup Check fehlgeschlagen:", error);
    return false;
  }
}

/** The own profile's records and what the page does with them. */
export function useOwnProfile(uid: string) {
  // Nothing is read before the session names the user.
  const key = uid === "" ? null : uid;
  const [profile, changeProfile] = useLoad(key, () => loadProfile(uid));
  const [counts] = useLoad(key, () => loadCounts(uid));
  const [payoutReady] = useLoad(key, () => loadPayoutReady(uid));

  const changePins = (change: (pinned: string[]) => string[]) =>
    changeProfile(
      (shown) =>
        shown && {
          ...shown,
          user: { ...shown.user, pinnedSongs: change(shown.user.pinnedSongs) },
        },
    );

  const togglePin = async (song: SongItem) => {
    if (!profile) return;
    try {
      if (profile.user.pinnedSongs.includes(song.id)) {
        await unpinSong(uid, song.id);
        changePins((pinned) => pinned.filter((id) => id !== song.id));
      } else {
        // The stored list answers, so pins made elsewhere show too.
        const stored = await pinSong(uid, song.id);
        changePins(() => stored);
      }
    } catch (error) {
      if (error instanceof PinLimitReached) reportFailure(kPinLimitText);
      else console.error("Fehler beim (Un)Pinnen:", error);
    }
  };

  const editLink = async (link: ProfileLink) => {
    if (!profile) return;
    const typed = askForText(
      `Enter your ${link.platform} link or username`,
      profile.user[link.field],
    );
    if (typed === null) return;
    const address = linkAddressFor(link, typed);
    try {
      await writeLink(uid, link.field, address);
      changeProfile(
        (shown) => shown && { ...shown, user: { ...shown.user, [link.field]: address } },
      );
    } catch (error) {
      reportFailure("Failed to update link", {
        prefix: "Fehler beim Speichern des Links:",
        cause: error,
      });
    }
  };

  const deleteSong = async (song: SongItem) => {
    if (!askUser(`Do you really want to delete "${song.title}"?`)) return;
    try {
      await deletePublishedSong(uid, song.id);
    } catch (error) {
      reportFailure("Fehler beim Löschen des Songs", {
        prefix: "Fehler beim Löschen des Songs:",
        cause: error,
      });
      return;
    }
    changePins((pinned) => pinned.filter((id) => id !== song.id));
    changeProfile(
      (shown) => shown && { ...shown, songs: shown.songs.filter((kept) => kept.id !== song.id) },
    );
  };

  const deleteAlbum = async (album: AlbumRecord) => {
    const question = `Do you really want to delete the Album "${album.albumName}" and all the included songs?`;
    if (!askUser(question)) return;
    try {
      await deletePublishedAlbum(uid, album.id);
    } catch (error) {
      reportFailure("Fehler beim Löschen des Albums", {
        prefix: "Fehler beim Löschen des Albums:",
        cause: error,
      });
      return;
    }
    changePins((pinned) => pinned.filter((id) => !album.songs.includes(id)));
    changeProfile(
      (shown) =>
        shown && {
          ...shown,
          albums: shown.albums.filter((shownAlbum) => shownAlbum.id !== album.id),
        },
    );
  };

  const shownSongs = profile ? profileSongOrder(profile.songs, profile.user.pinnedSongs) : [];

  return {
    profile,
    shownSongs,
    counts,
    payoutReady,
    togglePin,
    editLink,
    deleteSong,
    deleteAlbum,
  };
}
