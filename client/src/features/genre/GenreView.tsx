import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";
import type { PlaylistRecord } from "../../records/playlist";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import {
  readGenreChartArtists,
  readGenreChartSongs,
  readGenrePlaylists,
  readGenreSongs,
} from "../../services/explore";
import { navigateToArtist } from "../../utils/navigateToArtist";

import { filterGenreSongs } from "./genreSongFilter";
import "./GenreView.css";

type Segment = "songs" | "playlists" | "charts" | "artists";

const kSegments: readonly Segment[] = ["songs", "playlists", "charts", "artists"];

/** The segments' lists as last read for one genre; a segment not read yet has none. */
interface Lists {
  genre: string;
  songs?: SongItem[];
  playlists?: PlaylistRecord[];
  charts?: SongItem[];
  artists?: UserRecord[];
}

type Loaded = { [S in Segment]: { segment: S; list: NonNullable<Lists[S]> } }[Segment];

async function readSegment(genre: string, segment: Segment): Promise<Loaded> {
  switch (segment) {
    case "songs":
      return { segment, list: await readGenreSongs(genre) };
    case "charts":
      return { segment, list: await readGenreChartSongs(genre) };
    case "playlists":
      return { segment, list: await readGenrePlaylists(genre) };
    case "artists":
      return { segment, list: await readGenreChartArtists(genre) };
  }
}

/** Loads one segment; a failure is logged and answers null, so the shown list stays. */
async function loadSegment(genre: string, segment: Segment): Promise<Loaded | null> {
  try {
    return await readSegment(genre, segment);
  } catch (error) {
    console.error(`Genre ${segment} of ${genre} could not be read:`, error);
    return null;
  }
}

const kMedals = ["gold", "silver", "bronze"];

function Rank({ position, medals = false }: { position: number; medals?: boolean }) {
  const medal = medals ? kMedals[position - 1] : undefined;
  return <span className={medal ? `genre-rank is-${medal}` : "genre-rank"}>#{position}</span>;
}

function SongRows({
  songs,
  ranked,
  onPlay,
}: {
  songs: readonly SongItem[];
  ranked: boolean;
  onPlay(song: SongItem): void;
}) {
  return (
    <ul className="genre-list">
      {songs.map((song, at) => (
        <li key={`${song.id}-${at}`} className="genre-row" onClick={() => onPlay(song)}>
          {ranked && <Rank position={at + 1} />}
          <img className="genre-cover" src={song.coverURL || undefined} alt="" />
          <div className="genre-row-text">
            <strong>{song.title}</strong>
            <span>{song.artist}</span>
          </div>
        </li>
      ))}
    </ul>
  );
}

/** One genre's songs, public playlists, and this week's song and artist charts. */
export default function GenreView() {
  const genre = useParams()["genreName"] ?? "";
  const navigate = useNavigate();
  const { user } = useAuth();
  const { playSong } = usePlayerActions();
  const [segment, setSegment] = useState<Segment>("songs");
  const [filter, setFilter] = useState("");
  const [lists, setLists] = useState<Lists>({ genre });
  // Every change of genre or segment reads again; an answer for one already left is dropped.
  useLoad(
    JSON.stringify([genre, segment]),
    () => loadSegment(genre, segment),
    (loaded) => {
      if (!loaded) return;
      setLists((kept) => ({
        ...(kept.genre === genre ? kept : { genre }),
        [loaded.segment]: loaded.list,
      }));
    },
  );
  const shown: Lists = lists.genre === genre ? lists : { genre };
  const songs = filterGenreSongs(shown.songs ?? [], filter);
  const charts = shown.charts ?? [];

  return (
    <div className="genre-view">
      <button type="button" className="genre-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{genre}</h1>
      <div className="genre-segments">
        {kSegments.map((entry) => (
          <button
            key={entry}
            type="button"
            className={entry === segment ? "genre-segment is-selected" : "genre-segment"}
            aria-pressed={entry === segment}
            onClick={() => setSegment(entry)}
          >
            {entry}
          </button>
        ))}
      </div>
      {segment === "songs" && (
        <input
          type="search"
          className="genre-search"
          placeholder="Search songs..."
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
      )}
      {segment === "songs" && (
        <SongRows songs={songs} ranked={false} onPlay={(song) => playSong(song, songs)} />
      )}
      {segment === "charts" && (
        <SongRows songs={charts} ranked onPlay={(song) => playSong(song, charts)} />
      )}
      {segment === "playlists" && (
        <ul className="genre-list">
          {(shown.playlists ?? []).map((playlist) => (
            <li
              key={playlist.id}
              className="genre-row"
              onClick={() => navigate(`/playlist/${playlist.id}`)}
            >
              <img className="genre-cover" src={playlist.coverURLs[0] || undefined} alt="" />
              <strong>{playlist.name}</strong>
            </li>
          ))}
        </ul>
      )}
      {segment === "artists" && (
        <ul className="genre-list">
          {(shown.artists ?? []).map((artist, at) => (
            <li
              key={artist.uid}
              className="genre-row"
              onClick={() => navigateToArtist(navigate, artist.uid, user?.uid ?? null)}
            >
              <Rank position={at + 1} medals />
              <img className="genre-avatar" src={artist.profileImageURL || undefined} alt="" />
              <strong>{artist.artistName}</strong>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
