import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { navigateToArtist } from "../../utils/navigateToArtist";
import type { PlayerItem } from "../types";

/** The artist name; a click opens the artist's page (the own profile for one's own songs). */
export function ArtistLink({ song, className }: { song: PlayerItem; className?: string }) {
  const navigate = useNavigate();
  const { user } = useAuth();
  return (
    <button
      type="button"
      className={`player-artist-link ${className ?? ""}`}
      onClick={(event) => {
        event.stopPropagation();
        navigateToArtist(navigate, song.artistID, user?.uid ?? null);
      }}
    >
      {song.artist}
    </button>
  );
}
