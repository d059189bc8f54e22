import { useState } from "react";
import { Link } from "react-router-dom";

import { askForText, askUser, reportFailure, showNotice } from "../../components/alerts";
import { TrashIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { PlaylistRecord } from "../../records/playlist";
import {
  createPlaylist,
  deletePlaylist,
  joinPlaylist,
  leavePlaylist,
  markShared,
  ownerOf,
  readListedPlaylists,
  setVisibility,
} from "../../services/playlists";
import { readSongs } from "../../services/songs";

import { startClipboardWrite } from "./clipboard";
import { PlaylistCollage } from "./PlaylistCollage";
import { CopyIcon, CrossedEyeIcon, EyeIcon, SharedIcon } from "./playlistIcons";
import "./Playlists.css";

interface ListedPlaylist {
  playlist: PlaylistRecord;
  /** Covers of the first four songs that still exist. */
  covers: string[];
}

/** A failure is logged and shows as an empty list. */
async function loadPlaylists(uid: string): Promise<ListedPlaylist[]> {
  try {
    const playlists = await readListedPlaylists(uid);
    return await Promise.all(
      playlists.map(async (playlist) => ({
        playlist,
        covers: (await readSongs(playlist.songs.slice(0, 4))).map((song) => song.coverURL),
      })),
    );
  } catch (error) {
    console.error("❌ Fehler beim Laden der Playlists:", error);
    return [];
  }
}

interface RowProps {
  listed: ListedPlaylist;
  owns: boolean;
  onCopyCode(): void;
  onToggleVisibility(): void;
  onRemove(): void;
}

function PlaylistRow({ listed, owns, onCopyCode, onToggleVisibility, onRemove }: RowProps) {
  const { playlist, covers } = listed;
  const visibility = playlist.isPublic ? "Make Private" : "Make Public";
  const removal = owns ? "Delete Playlist" : "Leave Playlist";
  return (
    <li className="playlists-row">
      <PlaylistCollage covers={covers} />
      <Link className="playlists-name" to={`/playlist/${playlist.id}`}>
        {playlist.title || playlist.name || "Unnamed Playlist"}
      </Link>
      <button
        type="button"
        className="playlist-icon-button"
        title="Copy Playlist ID"
        aria-label="Copy Playlist ID"
        onClick={onCopyCode}
      >
        <CopyIcon />
      </button>
      {playlist.isShared && (
        <span className="playlists-badge" title="Shared Playlist" aria-label="Shared Playlist">
          <SharedIcon />
        </span>
      )}
      <button
        type="button"
        className="playlist-icon-button"
        title={visibility}
        aria-label={visibility}
        onClick={onToggleVisibility}
      >
        {playlist.isPublic ? <EyeIcon /> : <CrossedEyeIcon />}
      </button>
      <button
        type="button"
        className="playlist-icon-button"
        title={removal}
        aria-label={removal}
        onClick={onRemove}
      >
        <TrashIcon />
      </button>
    </li>
  );
}

/** The user's own playlists and those shared with them; creating, joining and managing them. */
export default function Playlists() {
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  // Every change made here reads the list again, as a load of its own.
  const [version, setVersion] = useState(0);
  const [listed] = useLoad(uid === null ? null : `${uid}/${version}`, () =>
    loadPlaylists(uid ?? ""),
  );
  const reload = () => setVersion((last) => last + 1);
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);

  const create = async () => {
    if (uid === null || creating || name.trim() === "") return;
    setCreating(true);
    try {
      await createPlaylist(uid, name, "playlists-view");
      console.log("✅ Playlist erfolgreich erstellt!");
      setName("");
      reload();
    } catch (error) {
      console.error("❌ Fehler beim Erstellen der Playlist:", error);
    } finally {
      setCreating(false);
    }
  };

  const join = async () => {
    if (uid === null) return;
    const code = askForText("🔗 Enter the Playlist ID:", "")?.trim() ?? "";
    if (code === "") return;
    try {
      const outcome = await joinPlaylist(uid, code);
      if (outcome === "missing") return reportFailure("❌ This playlist does not exist.");
      if (outcome === "invalid") return reportFailure("❌ Invalid playlist structure.");
      showNotice("✅ You have joined the playlist.");
      reload();
    } catch (error) {
      reportFailure("❌ Could not join playlist.", { prefix: "❌ Join failed:", cause: error });
    }
  };

  const copyCode = (playlist: PlaylistRecord) => {
    const copied = startClipboardWrite(playlist.id);
    void (async () => {
      try {
        await copied;
        await markShared(playlist.id);
        showNotice("📋 Playlist ID copied to clipboard!");
        reload();
      } catch (error) {
        reportFailure("❌ Copy failed.", { prefix: "❌ Copy failed:", cause: error });
      }
    })();
  };

  // Only the owner decides who may find the playlist; for anyone else the control does nothing.
  const toggleVisibility = async (playlist: PlaylistRecord) => {
    if (uid === null || ownerOf(playlist) !== uid) return;
    try {
      await setVisibility(uid, playlist.id, !playlist.isPublic);
      reload();
    } catch (error) {
      console.error("Fehler beim Umschalten des Sichtbarkeitsstatus:", error);
    }
  };

  const leave = async (playlist: PlaylistRecord) => {
    if (uid === null) return;
    if (!askUser(`Do you want to leave the shared playlist "${playlist.name}"?`)) return;
    try {
      await leavePlaylist(uid, playlist.id);
      showNotice("✅ Playlist left successfully.");
      reload();
    } catch (error) {
      reportFailure("❌ Fehler beim Verlassen der Playlist.", {
        prefix: "❌ Leaving the playlist failed:",
        cause: error,
      });
    }
  };

  const remove = async (playlist: PlaylistRecord) => {
    if (uid === null) return;
    if (!askUser(`Do you want to delete the playlist "${playlist.name}" for all members?`)) return;
    try {
      await deletePlaylist(uid, playlist.id);
      showNotice("✅ Playlist deleted successfully.");
      reload();
    } catch (error) {
      reportFailure("❌ Fehler beim Löschen der Playlist.", {
        prefix: "❌ Deleting the playlist failed:",
        cause: error,
      });
    }
  };

  return (
    <div className="playlists-page">
      <h1>Your Playlists</h1>
      <div className="playlists-create">
        <input
          placeholder="Create new Playlist"
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="button" disabled={creating} onClick={() => void create()}>
          ➕ Create Playlist
        </button>
        <button type="button" onClick={() => void join()}>
          Join Playlist
        </button>
      </div>
      {listed === undefined ? (
        <p>Lade Playlists...</p>
      ) : listed.length === 0 ? (
        <p>You haven&apos;t created any Playlists yet.</p>
      ) : (
        <ul className="playlists-list">
          {listed.map((entry) => {
            const owns = ownerOf(entry.playlist) === uid;
            return (
              <PlaylistRow
                key={entry.playlist.id}
                listed={entry}
                owns={owns}
                onCopyCode={() => copyCode(entry.playlist)}
                onToggleVisibility={() => void toggleVisibility(entry.playlist)}
                onRemove={() => void (owns ? remove(entry.playlist) : leave(entry.playlist))}
              />
            );
          })}
        </ul>
      )}
    </div>
  );
}
