import { useNavigate } from "react-router-dom";

import type { PlayerItem } from "../../player/types";
import { navigateToArtist } from "../../utils/navigateToArtist";

/** The artist name; a click opens the artist's page (the own profile for one's own songs). */
export function ArtistLink({ song, className }: { song: PlayerItem; className?: string }) {
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className={`player-artist-link ${className ?? ""}`}
      onClick={(event) => {
        event.stopPropagation();
        navigateToArtist(navigate, song.artistID);
      }}
    >
      {song.artist}
    </button>
  );
}
