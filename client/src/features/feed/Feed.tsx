import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { TrashIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import { readFollowedUsers, readSupportedArtists } from "../../services/feed";
import { libraryIdOf, readLibrary, removeFromLibrary } from "../../services/libraries";
import { readSongs } from "../../services/songs";
import { PlaylistSelectorModal } from "../playlists/PlaylistSelectorModal";

import "./Feed.css";

export type FeedSegment = "library" | "following" | "fan_of";

const kSegments: { segment: FeedSegment; label: string }[] = [
  { segment: "library", label: "Library" },
  { segment: "following", label: "Following" },
  { segment: "fan_of", label: "Fan of" },
];

/** What a finished load shows; the loading text stays until the chosen segment's load ends. */
type Loaded =
  | { segment: "library"; songs: SongItem[] }
  | { segment: "following" | "fan_of"; users: UserRecord[] };

/** Every choice of a segment is a new load, told apart by its number. */
interface Request {
  segment: FeedSegment;
  number: number;
}

async function loadLibrarySongs(uid: string): Promise<SongItem[]> {
  const libraryID = await libraryIdOf(uid);
  if (!libraryID) return [];
  return readSongs(await readLibrary(libraryID));
}

/** Loads one segment; a failure is logged and shows as an empty list. */
async function loadSegment(uid: string, segment: FeedSegment): Promise<Loaded> {
  if (segment === "library") {
    try {
      return { segment, songs: await loadLibrarySongs(uid) };
    } catch (error) {
      console.error("Fehler beim Laden der Library Songs:", error);
      return { segment, songs: [] };
    }
  }
  try {
    const users = await (segment === "following"
      ? readFollowedUsers(uid)
      : readSupportedArtists(uid));
    return { segment, users };
  } catch (error) {
    console.error("Fehler beim Laden der Benutzer:", error);
    return { segment, users: [] };
  }
}

interface SongRowProps {
  song: SongItem;
  onPlay(): void;
  onAddToPlaylist(): void;
  onRemove(): void;
}

function FeedSongRow({ song, onPlay, onAddToPlaylist, onRemove }: SongRowProps) {
  return (
    <li className="feed-row" onClick={onPlay}>
      <img className="feed-cover" src={song.coverURL || undefined} alt="" />
      <div className="feed-row-text">
        <strong>{song.title}</strong>
        <span>{[song.artist, song.album].join(" – ")}</span>
      </div>
      <button
        type="button"
        className="feed-icon-button"
        aria-label="Add to Playlist"
        onClick={(event) => {
          event.stopPropagation();
          onAddToPlaylist();
        }}
      >
        +
      </button>
      <button
        type="button"
        className="feed-icon-button"
        aria-label="Remove from Library"
        onClick={(event) => {
          event.stopPropagation();
          onRemove();
        }}
      >
        <TrashIcon />
      </button>
    </li>
  );
}

function FeedUserRow({ user, onOpen }: { user: UserRecord; onOpen(): void }) {
  return (
    <li className="feed-row" onClick={onOpen}>
      <img className="feed-avatar" src={user.profileImageURL || undefined} alt="" />
      <strong>{user.name}</strong>
    </li>
  );
}

/** The signed-in user's home: saved songs, followed users and supported artists. */
export default function Feed() {
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const navigate = useNavigate();
  const { playSong } = usePlayerActions();
  const [request, setRequest] = useState<Request>({ segment: "library", number: 0 });
  // Every choice is a load of its own: a result for a segment the user has already left is
  // dropped.
  const [loaded, changeLoaded] = useLoad(
    uid === null ? null : `${uid}/${request.segment}/${request.number}`,
    () => loadSegment(uid ?? "", request.segment),
  );
  const segment = request.segment;
  // The song whose playlist selector is open; closing it leaves the feed as it was.
  const [choosing, setChoosing] = useState<SongItem | null>(null);

  const remove = async (song: SongItem) => {
    if (uid === null) return;
    try {
      const libraryID = await libraryIdOf(uid);
      if (!libraryID) throw new Error("the user record names no library");
      await removeFromLibrary(libraryID, song.id);
      changeLoaded((shown) =>
        shown.segment === "library"
          ? { ...shown, songs: shown.songs.filter((entry) => entry.id !== song.id) }
          : shown,
      );
    } catch (error) {
      console.error("Fehler beim Entfernen:", error);
    }
  };

  return (
    <div className="feed">
      <h1>Feed</h1>
      <div className="feed-segments">
        {kSegments.map((entry) => (
          <button
            key={entry.segment}
            type="button"
            className={entry.segment === segment ? "feed-segment is-selected" : "feed-segment"}
            aria-pressed={entry.segment === segment}
            onClick={() =>
              setRequest((last) => ({ segment: entry.segment, number: last.number + 1 }))
            }
          >
            {entry.label}
          </button>
        ))}
      </div>
      {loaded === undefined ? (
        <p>Loading...</p>
      ) : loaded.segment === "library" ? (
        <ul className="feed-list">
          {loaded.songs.map((song) => (
            <FeedSongRow
              key={song.id}
              song={song}
              onPlay={() => playSong(song, loaded.songs)}
              onAddToPlaylist={() => uid !== null && setChoosing(song)}
              onRemove={() => void remove(song)}
            />
          ))}
        </ul>
      ) : (
        <ul className="feed-list">
          {loaded.users.map((entry) => (
            <FeedUserRow
              key={entry.uid}
              user={entry}
              onOpen={() => navigate(`/user/${entry.uid}`)}
            />
          ))}
        </ul>
      )}
      {choosing && <PlaylistSelectorModal song={choosing} onClose={() => setChoosing(null)} />}
    </div>
  );
}
