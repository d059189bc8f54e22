import { useState } from "react";

import { MoreIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { addSongToLibrary } from "../addSongToLibrary";
import type { PlayerItem } from "../types";

/**
 * The options control of every player view. "Add to Playlist" stays unavailable until the
 * playlist chooser can be opened from here.
 */
export function PlayerOptions({ song }: { song: PlayerItem }) {
  const { user } = useAuth();
  const [open, setOpen] = useState(false);

  const addToLibrary = () => {
    setOpen(false);
    if (user) void addSongToLibrary(song, user.uid);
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
          <button type="button" role="menuitem" disabled>
            Add to Playlist
          </button>
        </div>
      )}
    </div>
  );
}
