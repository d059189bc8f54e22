import { createContext, useContext, useState } from "react";

import { MoreIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { addSongToLibrary } from "../addSongToLibrary";
import type { PlayerItem } from "../types";

/** Opens the playlist chooser for the current song; the player manager provides it. */
export const OpenPlaylistChooser = createContext<(() => void) | null>(null);

/** The options control of every player view. Signed out, its entries do nothing. */
export function PlayerOptions({ song }: { song: PlayerItem }) {
  const { user } = useAuth();
  const openPlaylistChooser = useContext(OpenPlaylistChooser);
  const [open, setOpen] = useState(false);

  const addToLibrary = () => {
    setOpen(false);
    if (user) void addSongToLibrary(song, user.uid);
  };

  const addToPlaylist = () => {
    setOpen(false);
    if (user) openPlaylistChooser?.();
  };

  return (
    <div className="player-options">
      <button
        type="button"
        className="player-icon-button"
        aria-label="Options"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <MoreIcon />
      </button>
      {open && (
        <div className="player-options-menu" role="menu">
          <button type="button" role="menuitem" onClick={addToLibrary}>
            Add to Library
          </button>
          <button type="button" role="menuitem" onClick={addToPlaylist}>
            Add to Playlist
          </button>
        </div>
      )}
    </div>
  );
}
