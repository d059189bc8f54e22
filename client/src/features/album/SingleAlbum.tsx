import { useNavigate, useParams, useSearchParams } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";
import type { AlbumRecord } from "../../records/album";
import type { SongItem } from "../../records/song";
import { readOwnerAlbum } from "../../services/albums";
import { readSongs } from "../../services/songs";

import "./SingleAlbum.css";

interface Loaded {
  album: AlbumRecord | null;
  songs: SongItem[];
}

const kNoAlbum: Loaded = { album: null, songs: [] };

/** A failure is logged and shows as an album without songs. */
async function loadAlbum(owner: string, albumId: string): Promise<Loaded> {
  if (!owner) return kNoAlbum;
  try {
    const album = await readOwnerAlbum(owner, albumId);
    return { album, songs: album ? await readSongs(album.songs) : [] };
  } catch (error) {
    console.error("Fehler beim Laden des Albums:", error);
    return kNoAlbum;
  }
}

/** An album's songs in the album's order; a row plays its song with the album as the queue. */
export default function SingleAlbum() {
  const { albumId = "" } = useParams();
  const [search] = useSearchParams();
  const owner = search.get("uid") ?? "";
  const navigate = useNavigate();
  const { playSong } = usePlayerActions();
  const [shown] = useLoad(`${owner}/${albumId}`, () => loadAlbum(owner, albumId));
  const songs = shown?.songs ?? [];

  return (
    <div className="album-page">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{shown?.album?.albumName ?? "Album"}</h1>
      {!shown ? null : songs.length === 0 ? (
        <p>No Songs.</p>
      ) : (
        <ul className="album-page-list">
          {songs.map((song) => (
            <li key={song.id} className="album-page-row" onClick={() => playSong(song, songs)}>
              <img className="album-page-cover" src={song.coverURL || undefined} alt="" />
              <div className="album-page-text">
                <strong>{song.title}</strong>
                <span>{[song.artist, song.album].join(" – ")}</span>
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
