import { useNavigate } from "react-router-dom";

import { askUser } from "../../components/alerts";
import { TrashIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";
import { readFavourites, removeFavourite } from "../../services/favourites";
import { readSongs } from "../../services/songs";

import "./Playlists.css";

/** A failure is logged and shows as an empty list. */
async function loadFavourites(uid: string): Promise<SongItem[]> {
  try {
    return await readSongs(await readFavourites(uid));
  } catch (error) {
    console.error("Fehler beim Laden der Favorite Songs:", error);
    return [];
  }
}

/** The user's favourite songs in the order of their marks; removing one keeps it in the library. */
export default function FavoriteSongs() {
  const navigate = useNavigate();
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const { playSong } = usePlayerActions();
  // Signed out nothing is read, and the loading line stays.
  const [songs, change] = useLoad(uid, () => loadFavourites(uid ?? ""));

  const remove = async (song: SongItem) => {
    if (uid === null || !askUser("Do you want to remove this song from favorites?")) return;
    try {
      await removeFavourite(uid, song.id, song.artistID);
      change((shown) => shown.filter((entry) => entry.id !== song.id));
    } catch (error) {
      console.error("Fehler beim Entfernen des Songs aus Favoriten:", error);
    }
  };

  return (
    <div className="favourites-page">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>Favorite Songs</h1>
      {songs === undefined ? (
        <p>Lade Favoriten...</p>
      ) : songs.length === 0 ? (
        <p>You haven&apos;t marked any songs as your favorite.</p>
      ) : (
        <ul className="favourites-list">
          {songs.map((song) => (
            <li key={song.id} className="favourites-row">
              <img className="favourites-cover" src={song.coverURL || undefined} alt="" />
              <div className="favourites-text" onClick={() => playSong(song, songs)}>
                <strong>{song.title}</strong>
                <span>{[song.artist, song.album].join(" – ")}</span>
              </div>
              <button
                type="button"
                className="playlist-icon-button"
                aria-label="Remove from Favorites"
                onClick={() => void remove(song)}
              >
                <TrashIcon />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
