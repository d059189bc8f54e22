import { type DragEvent, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { askUser, reportFailure, showNotice } from "../../components/alerts";
import { TrashIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";
import {
  deletePlaylist,
  isEditor,
  leavePlaylist,
  markSharedByMember,
  ownerOf,
  setTopLevelVisibility,
} from "../../services/playlists";
import { navigateToArtist } from "../../utils/navigateToArtist";

import { startClipboardWrite } from "./clipboard";
import { CopyIcon, CrossedEyeIcon, EyeIcon, HeartIcon, LeaveIcon } from "./playlistIcons";
import { type ShownPlaylist, useSinglePlaylist } from "./useSinglePlaylist";
import "./Playlists.css";

function dateText(stamp: ShownPlaylist["playlist"]["createdAt"]): string {
  return stamp ? stamp.toDate().toLocaleDateString() : "—";
}

function matches(song: SongItem, search: string): boolean {
  return `${song.title} ${song.artist}`.toLowerCase().includes(search.toLowerCase());
}

interface SongRowProps {
  song: SongItem;
  editable: boolean;
  dragged: boolean;
  onPlay(): void;
  onRemove(): void;
  onDragStart(): void;
  onDragEnd(): void;
  onDrop(): void;
}

function SongRow(props: SongRowProps) {
  const { song, editable } = props;
  const allowDrop = (event: DragEvent) => {
    if (editable) event.preventDefault();
  };
  return (
    <li
      className={props.dragged ? "playlist-song is-dragged" : "playlist-song"}
      draggable={editable}
      onDragStart={(event) => {
        // Some engines start a drag only when it carries data.
        event.dataTransfer?.setData("text/plain", song.id);
        props.onDragStart();
      }}
      onDragEnd={props.onDragEnd}
      onDragOver={allowDrop}
      onDrop={(event) => {
        event.preventDefault();
        props.onDrop();
      }}
      onClick={props.onPlay}
    >
      <img className="playlist-cover" src={song.coverURL || undefined} alt="" />
      <div className="playlist-song-text">
        <strong>{song.title}</strong>
        <span>{song.artist}</span>
      </div>
      {editable && (
        <button
          type="button"
          className="playlist-icon-button"
          aria-label="Remove from Playlist"
          onClick={(event) => {
            event.stopPropagation();
            props.onRemove();
          }}
        >
          <TrashIcon />
        </button>
      )}
    </li>
  );
}

/**
 * One playlist, opened by its code: its songs for everyone, editing for its owner and members,
 * the like toggle for anyone signed in.
 */
export default function SinglePlaylist() {
  const { playlistId = "" } = useParams();
  const navigate = useNavigate();
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const { playSong } = usePlayerActions();
  const { shown, changeShown, reorder, removeSong, setLike } = useSinglePlaylist(playlistId);
  const [search, setSearch] = useState("");
  const [dragged, setDragged] = useState<string | null>(null);

  const back = (
    <button type="button" onClick={() => navigate(-1)}>
      Back
    </button>
  );
  if (!shown) {
    return (
      <div className="playlist-page">
        {back}
        <p>Loading…</p>
      </div>
    );
  }

  const { playlist, ownerName, songs } = shown;
  const editor = isEditor(uid, playlist);
  const owner = uid !== null && ownerOf(playlist) === uid;
  const liked = uid !== null && playlist.likedBy.includes(uid);

  // Signed out, the heart is shown but does nothing.
  const toggleLike = () => {
    if (uid === null) return;
    if (!askUser(liked ? "Unlike this playlist?" : "Like this playlist?")) return;
    void setLike(uid, !liked);
  };

  const toggleVisibility = async () => {
    const isPublic = !playlist.isPublic;
    try {
      await setTopLevelVisibility(playlist.id, isPublic);
      changeShown((value) => ({ ...value, playlist: { ...value.playlist, isPublic } }));
    } catch (error) {
      console.error("Fehler beim Umschalten des Sichtbarkeitsstatus:", error);
    }
  };

  const copyCode = () => {
    if (uid === null) return;
    const copied = startClipboardWrite(playlist.id);
    void (async () => {
      try {
        await copied;
        await markSharedByMember(uid, playlist.id);
        const members = playlist.members.includes(uid)
          ? playlist.members
          : [...playlist.members, uid];
        changeShown((value) => ({
          ...value,
          playlist: { ...value.playlist, isShared: true, members },
        }));
        showNotice("Playlist Code copied");
      } catch (error) {
        reportFailure("❌ Copy failed.", { prefix: "❌ Copy failed:", cause: error });
      }
    })();
  };

  const leave = async () => {
    if (uid === null || !askUser("Leave playlist?")) return;
    try {
      await leavePlaylist(uid, playlist.id);
      navigate("/");
    } catch (error) {
      reportFailure("❌ Fehler beim Verlassen der Playlist.", {
        prefix: "❌ Leaving the playlist failed:",
        cause: error,
      });
    }
  };

  const remove = async () => {
    if (uid === null || !askUser("Delete playlist?")) return;
    try {
      await deletePlaylist(uid, playlist.id);
      navigate("/");
    } catch (error) {
      reportFailure("❌ Fehler beim Löschen der Playlist.", {
        prefix: "❌ Deleting the playlist failed:",
        cause: error,
      });
    }
  };

  const drop = (target: string) => {
    const moved = dragged;
    setDragged(null);
    if (editor && moved !== null) void reorder(moved, target);
  };

  const members = playlist.members.length || 1;
  const visibility = playlist.isPublic ? "Make Private" : "Make Public";

  return (
    <div className="playlist-page">
      {back}
      <h1>{playlist.name}</h1>
      <p className="playlist-facts">
        {`${songs.length} Songs • ${playlist.likedBy.length} Likes • ${members} Members`}
      </p>
      <p className="playlist-facts">
        Owner:{" "}
        <button
          type="button"
          className="playlist-owner"
          onClick={() => navigateToArtist(navigate, ownerOf(playlist), uid)}
        >
          {ownerName}
        </button>
      </p>
      <p className="playlist-facts">
        {`Created: ${dateText(playlist.createdAt)}`}
        <br />
        {`Last Edited: ${dateText(playlist.lastEdited)}`}
      </p>
      <div className="playlist-controls">
        <button
          type="button"
          className="playlist-icon-button"
          aria-label={liked ? "Unlike" : "Like"}
          aria-pressed={liked}
          onClick={toggleLike}
        >
          <HeartIcon filled={liked} />
        </button>
        {editor && (
          <>
            <button
              type="button"
              className="playlist-icon-button"
              title={visibility}
              aria-label={visibility}
              onClick={() => void toggleVisibility()}
            >
              {playlist.isPublic ? <EyeIcon /> : <CrossedEyeIcon />}
            </button>
            <button
              type="button"
              className="playlist-icon-button"
              title="Copy Playlist ID"
              aria-label="Copy Playlist ID"
              onClick={copyCode}
            >
              <CopyIcon />
            </button>
          </>
        )}
        {editor && !owner && (
          <button
            type="button"
            className="playlist-icon-button"
            title="Leave Playlist"
            aria-label="Leave Playlist"
            onClick={() => void leave()}
          >
            <LeaveIcon />
          </button>
        )}
        {owner && (
          <button
            type="button"
            className="playlist-icon-button"
            title="Delete Playlist"
            aria-label="Delete Playlist"
            onClick={() => void remove()}
          >
            <TrashIcon />
          </button>
        )}
      </div>
      <input
        className="playlist-search"
        placeholder="Search songs..."
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      <ul className="playlist-songs">
        {songs
          .filter((song) => matches(song, search))
          .map((song) => (
            <SongRow
              key={song.id}
              song={song}
              editable={editor}
              dragged={dragged === song.id}
              onPlay={() => playSong(song)}
              onRemove={() => void removeSong(song.id)}
              onDragStart={() => setDragged(song.id)}
              onDragEnd={() => setDragged(null)}
              onDrop={() => drop(song.id)}
            />
          ))}
      </ul>
    </div>
  );
}
