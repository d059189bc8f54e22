import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { showNotice } from "../../components/alerts";
import type { SongItem } from "../../records/song";
import { writeSaverRecord } from "../../services/backReferences";
import { trackSave } from "../../services/interactions";
import { addToLibrary, libraryIdOf } from "../../services/libraries";

import { PopupMenu } from "./PopupMenu";

/**
 * Saves the song to the viewer's library and notes the viewer among its savers under the
 * artist's copy, then reports the save. A failure is only logged.
 */
async function addToViewerLibrary(song: SongItem, ownerId: string, viewer: string) {
  try {
    const libraryID = await libraryIdOf(viewer);
    if (!libraryID) throw new Error("the user record names no library");
    await addToLibrary(libraryID, song.id);
    await writeSaverRecord({ artistID: ownerId, songID: song.id }, viewer);
    void trackSave(song);
    showNotice("✅ Song added to Library");
  } catch (error) {
    console.error("❌ Add to Library failed:", error);
  }
}

interface SongMenuProps {
  song: SongItem;
  ownerId: string;
  /** Null for a signed-out visitor, for whom saving does nothing. */
  viewer: string | null;
  onAddToPlaylist(song: SongItem): void;
}

/** The "⋯" of a track row; nothing in it starts the song. */
export function SongMenu({ song, ownerId, viewer, onAddToPlaylist }: SongMenuProps) {
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const closingThen = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <PopupMenu
      label={`Options for ${song.title}`}
      open={open}
      onOpenChange={setOpen}
      entries={[
        {
          label: "Add to Library",
          run: closingThen(() => {
            if (viewer !== null) void addToViewerLibrary(song, ownerId, viewer);
          }),
        },
        {
          label: "Add to Playlist",
          run: closingThen(() => {
            if (viewer !== null) onAddToPlaylist(song);
          }),
        },
        { label: "Song Details", run: closingThen(() => navigate(`/song/${song.id}`)) },
      ]}
    />
  );
}
