import { useState } from "react";

import { reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { PlaylistRecord } from "../../records/playlist";
import { trackPlaylistAdd } from "../../services/interactions";
import { sendNotification } from "../../services/notifications";
import {
  addSongToPlaylist,
  createPlaylist,
  mergePlaylists,
  playlistOf,
  readOwnPlaylists,
  readSharedPlaylists,
} from "../../services/playlists";

import "./Playlists.css";

/** The song to add: a song item or any item naming the song by `id` and its artist. */
export interface SelectableSong {
  id: string;
  /** Chart items name the song here; the notification takes it before `id`. */
  songID?: string;
  artistID: string;
}

interface Choices {
  own: PlaylistRecord[];
  shared: PlaylistRecord[];
}

const kNoChoices: Choices = { own: [], shared: [] };

/**
 * The own playlists, then the ones shared with the user. An own playlist that is also shared
 * stays among the own ones, shown as its top-level copy, and is not listed a second time.
 */
async function loadChoices(uid: string): Promise<Choices> {
  try {
    const [own, shared] = await Promise.all([readOwnPlaylists(uid), readSharedPlaylists(uid)]);
    const merged = mergePlaylists(own, shared);
    return { own: merged.slice(0, own.length), shared: merged.slice(own.length) };
  } catch (error) {
    console.error("❌ Fehler beim Laden der Playlists:", error);
    return kNoChoices;
  }
}

function choiceLabel(playlist: PlaylistRecord, holdsSong: boolean): string {
  let label = playlist.name || playlist.title || "No name";
  if (playlist.isShared) label += " 👥";
  if (holdsSong) label += " ✅";
  return label;
}

interface Props {
  song: SelectableSong;
  onClose(): void;
}

/** A dialog that adds one song to one of the user's playlists, or to a new one. */
export function PlaylistSelectorModal({ song, onClose }: Props) {
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const [choices, changeChoices] = useLoad(uid, () => loadChoices(uid ?? ""));
  const [name, setName] = useState("");
  const [showShared, setShowShared] = useState(true);
  const [adding, setAdding] = useState(false);

  const add = async (playlist: PlaylistRecord) => {
    if (uid === null || adding) return;
    setAdding(true);
    try {
      await addSongToPlaylist(uid, playlist, { id: song.id, artistID: song.artistID });
      await sendNotification({
        tag: 2,
        songID: song.songID || song.id,
        artistID: song.artistID,
        toUID: song.artistID,
      });
      void trackPlaylistAdd(song);
      showNotice("Song added to Playlist");
      onClose();
    } catch (error) {
      reportFailure("Error adding to Playlist.", {
        prefix: "❌ Fehler beim Hinzufügen zur Playlist:",
        cause: error,
      });
    } finally {
      setAdding(false);
    }
  };

  const create = async () => {
    if (uid === null || name.trim() === "") return;
    try {
      const id = await createPlaylist(uid, name, "selector");
      const created = playlistOf(id, { id, name, owner: uid, songs: [] });
      changeChoices((shown) => ({ ...shown, own: [...shown.own, created] }));
      setName("");
      showNotice("✅ New Playlist created!");
    } catch (error) {
      console.error("❌ Fehler beim Erstellen der Playlist:", error);
    }
  };

  const listed = choices ? [...choices.own, ...(showShared ? choices.shared : [])] : [];

  return (
    <div className="playlist-dialog-backdrop">
      <div
        className="playlist-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="select-playlist"
      >
        <h2 id="select-playlist">Select Playlist</h2>
        <div className="playlist-dialog-create">
          <input
            placeholder="Create New Playlist"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
          <button type="button" onClick={() => void create()}>
            Create New Playlist
          </button>
        </div>
        <div className="playlist-dialog-choices">
          {listed.map((playlist) => {
            const holdsSong = playlist.songs.includes(song.id);
            return (
              <button
                key={playlist.id}
                type="button"
                disabled={holdsSong}
                onClick={() => void add(playlist)}
              >
                {choiceLabel(playlist, holdsSong)}
              </button>
            );
          })}
        </div>
        <div className="playlist-dialog-footer">
          <label>
            <input
              type="checkbox"
              checked={showShared}
              onChange={(event) => setShowShared(event.target.checked)}
            />
            Show shared Playlists
          </label>
          <button type="button" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}

export default PlaylistSelectorModal;
