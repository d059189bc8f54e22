import { addSongToLibrary } from "../../../player/addSongToLibrary";
import type { SongItem } from "../../../records/song";
import { follow, unfollow } from "../../../services/users";

interface GuestControlsProps {
  uid: string | null;
  artistID: string;
  currentSong: SongItem | null;
  following: boolean;
}

/** A guest's controls: save the current song, react, and follow or unfollow the host. */
export function GuestControls({ uid, artistID, currentSong, following }: GuestControlsProps) {
  function addToLibrary() {
    if (uid !== null && currentSong) void addSongToLibrary(currentSong, uid);
  }

  function toggleFollow() {
    if (uid === null) return;
    const write = following ? unfollow(uid, artistID) : follow(uid, artistID, "party");
    write.catch((error: unknown) => console.error("❌ Follow error:", error));
  }

  return (
    <>
      <button type="button" disabled={!currentSong} onClick={addToLibrary}>
        Add Song to Library
      </button>
      <button type="button" onClick={() => console.log("reactToSong not implemented yet")}>
        React to Song
      </button>
      <button type="button" onClick={toggleFollow}>
        {following ? "Unfollow" : "Follow"}
      </button>
    </>
  );
}
