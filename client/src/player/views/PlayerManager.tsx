import { useCallback, useState } from "react";

import { useAuth } from "../../context/AuthContext";
import { PlaylistSelectorModal } from "../../features/playlists/PlaylistSelectorModal";
import { type Player, usePlayer } from "../PlayerContext";
import type { PlayerItem } from "../types";

import { BottomPlayer } from "./BottomPlayer";
import { DesktopPlayerBubble } from "./DesktopPlayerBubble";
import { MobileFullPlayer } from "./MobileFullPlayer";
import { OpenPlaylistChooser } from "./PlayerOptions";
import { useNarrowWindow } from "./useNarrowWindow";
import "./player.css";

interface PlayerViewsProps {
  player: Player;
  song: PlayerItem;
  expanded: boolean;
  setExpanded(expanded: boolean): void;
}

/** The bar, or an expanded player fitting the window's width. */
function PlayerViews({ player, song, expanded, setExpanded }: PlayerViewsProps) {
  const isNarrow = useNarrowWindow();
  if (!expanded) {
    return (
      <BottomPlayer
        player={player}
        song={song}
        isNarrow={isNarrow}
        onExpand={() => setExpanded(true)}
      />
    );
  }
  const collapse = () => setExpanded(false);
  return isNarrow ? (
    <MobileFullPlayer player={player} song={song} onClose={collapse} />
  ) : (
    <DesktopPlayerBubble player={player} song={song} onClose={collapse} />
  );
}

/**
 * Shows nothing without a song; keeps whether the player is expanded across songs, and holds
 * the playlist chooser that the views' options open for the current song.
 */
export function PlayerManager() {
  const player = usePlayer();
  const { user } = useAuth();
  const [expanded, setExpanded] = useState(false);
  const [chooserOpen, setChooserOpen] = useState(false);
  const openChooser = useCallback(() => setChooserOpen(true), []);
  const song = player.currentSong;
  if (!song) return null;
  return (
    <OpenPlaylistChooser.Provider value={openChooser}>
      <PlayerViews player={player} song={song} expanded={expanded} setExpanded={setExpanded} />
      {chooserOpen && user && (
        <PlaylistSelectorModal song={song} onClose={() => setChooserOpen(false)} />
      )}
    </OpenPlaylistChooser.Provider>
  );
}
