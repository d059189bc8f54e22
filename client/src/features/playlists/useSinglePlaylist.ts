import { useLoad } from "../../hooks/useLoad";
import type { PlaylistRecord } from "../../records/playlist";
import type { SongItem } from "../../records/song";
import {
  movedSongs,
  readPlaylist,
  removePlaylistSong,
  reorderPlaylistSongs,
  setPlaylistLike,
} from "../../services/playlists";
import { readSongs } from "../../services/songs";
import { readUser } from "../../services/users";

/** What the single playlist view shows once the playlist has been read. */
export interface ShownPlaylist {
  playlist: PlaylistRecord;
  ownerName: string;
  /** The playlist's songs that exist, in its order. */
  songs: SongItem[];
}

async function ownerNameOf(ownerUID: string): Promise<string> {
  if (!ownerUID) return "";
  const owner = await readUser(ownerUID);
  return owner?.artistName || owner?.name || "Unknown";
}

/** Null while the playlist does not exist or could not be read; a failure is logged. */
async function loadPlaylist(playlistID: string): Promise<ShownPlaylist | null> {
  try {
    const playlist = await readPlaylist(playlistID);
    if (!playlist) return null;
    const [ownerName, songs] = await Promise.all([
      ownerNameOf(playlist.ownerUID),
      readSongs(playlist.songs),
    ]);
    return { playlist, ownerName, songs };
  } catch (error) {
    console.error("Fehler beim Laden der Playlist:", error);
    return null;
  }
}

/** The songs of `ids` in that order: those already shown are kept, the others read. */
async function songsInOrder(ids: readonly string[], shown: readonly SongItem[]) {
  const known = new Map(shown.map((song) => [song.id, song]));
  const read = await readSongs(ids.filter((id) => !known.has(id)));
  for (const song of read) known.set(song.id, song);
  return ids.flatMap((id) => known.get(id) ?? []);
}

function withOrder(shown: ShownPlaylist, ids: string[], songs: SongItem[]): ShownPlaylist {
  return { ...shown, playlist: { ...shown.playlist, songs: ids }, songs };
}

function ordered(songs: readonly SongItem[], ids: readonly string[]): SongItem[] {
  const byId = new Map(songs.map((song) => [song.id, song]));
  return ids.flatMap((id) => byId.get(id) ?? []);
}

/**
 * The single playlist view's data and the edits that change its songs and likes. Each edit
 * shows its result at once and then the list as stored after it, which may hold songs other
 * members added meanwhile.
 */
export function useSinglePlaylist(playlistID: string) {
  const [shown, change] = useLoad(playlistID, () => loadPlaylist(playlistID));

  const changeShown = (update: (value: ShownPlaylist) => ShownPlaylist) =>
    change((value) => (value ? update(value) : value));

  const showStoredOrder = async (ids: string[], songs: readonly SongItem[]) => {
    const resolved = await songsInOrder(ids, songs);
    changeShown((value) => withOrder(value, ids, resolved));
  };

  const reorder = async (moved: string, target: string) => {
    if (!shown || moved === target) return;
    const ids = movedSongs(shown.playlist.songs, moved, target);
    changeShown((value) => withOrder(value, ids, ordered(value.songs, ids)));
    try {
      await showStoredOrder(await reorderPlaylistSongs(playlistID, moved, target), shown.songs);
    } catch (error) {
      console.error("Fehler beim Sortieren der Playlist:", error);
    }
  };

  const removeSong = async (songID: string) => {
    if (!shown) return;
    const ids = shown.playlist.songs.filter((id) => id !== songID);
    changeShown((value) => withOrder(value, ids, ordered(value.songs, ids)));
    try {
      await showStoredOrder(await removePlaylistSong(playlistID, songID), shown.songs);
    } catch (error) {
      console.error("Fehler beim Entfernen des Songs aus der Playlist:", error);
    }
  };

  const setLike = async (uid: string, like: boolean) => {
    const likedBy = (value: ShownPlaylist) =>
      like
        ? [...value.playlist.likedBy, uid]
        : value.playlist.likedBy.filter((liker) => liker !== uid);
    changeShown((value) => ({
      ...value,
      playlist: { ...value.playlist, likedBy: likedBy(value) },
    }));
    try {
      const stored = await setPlaylistLike(uid, playlistID, like);
      changeShown((value) => ({ ...value, playlist: { ...value.playlist, ...stored } }));
    } catch (error) {
      console.error("Fehler beim Liken der Playlist:", error);
      const before = shown?.playlist;
      if (before) {
        changeShown((value) => ({
          ...value,
          playlist: { ...value.playlist, likedBy: before.likedBy, likeCount: before.likeCount },
        }));
      }
    }
  };

  return { shown, changeShown, reorder, removeSong, setLike };
}
