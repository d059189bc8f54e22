import { useEffect, useState } from "react";
import { useNavigate, useParams, useSearchParams } from "react-router-dom";

import { usePlayerActions } from "../context/PlayerContext";
import type { AlbumRecord } from "../records/album";
import type { SongItem } from "../records/song";
import { readOwnerAlbum } from "../services/albums";
import { readSongs } from "../services/songs";
import "./SingleAlbum.css";

interface Loaded {
  key: string;
  album: AlbumRecord | null;
  songs: SongItem[];
}

async function loadAlbum(owner: string, albumId: string): Promise<Omit<Loaded, "key">> {
  if (!owner) return { album: null, songs: [] };
  const album = await readOwnerAlbum(owner, albumId);
  return { album, songs: album ? await readSongs(album.songs) : [] };
}

/** An album's songs in the album's order; a row plays its song with the album as the queue. */
export default function SingleAlbum() {
  const { albumId = "" } = useParams();
  const [search] = useSearchParams();
  const owner = search.get("uid") ?? "";
  const key = `${owner}/${albumId}`;
  const navigate = useNavigate();
  const { playSong } = usePlayerActions();
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let current = true;
    loadAlbum(owner, albumId).then(
      (result) => {
        if (current) setLoaded({ key, ...result });
      },
      (error: unknown) => {
        console.error("Fehler beim Laden des Albums:", error);
        if (current) setLoaded({ key, album: null, songs: [] });
      },
    );
    return () => {
      current = false;
    };
  }, [owner, albumId, key]);

  const shown = loaded?.key === key ? loaded : null;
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
