import { useAuth } from "../../context/AuthContext";

import { ProfileAlbums } from "./ProfileAlbums";
import { ProfileCounts } from "./ProfileCounts";
import { ProfileHeader } from "./ProfileHeader";
import { ProfileSongs } from "./ProfileSongs";
import { useOwnProfile } from "./useOwnProfile";
import "./Profile.css";

/** The signed-in user's own page: as others see it, with the tools for what they published. */
export default function Profile() {
  const uid = useAuth().user?.uid ?? "";
  const own = useOwnProfile(uid);
  const { profile } = own;

  if (!profile) return <p className="profile-loading">Lade Profil...</p>;

  return (
    <div className="profile">
      <ProfileHeader
        user={profile.user}
        payoutReady={own.payoutReady}
        onEditLink={(link) => void own.editLink(link)}
      />
      {own.counts && <ProfileCounts uid={uid} counts={own.counts} />}
      <ProfileSongs
        songs={own.shownSongs}
        pinned={profile.user.pinnedSongs}
        onTogglePin={(song) => void own.togglePin(song)}
        onDelete={(song) => void own.deleteSong(song)}
      />
      <ProfileAlbums
        uid={uid}
        albums={profile.albums}
        onDelete={(album) => void own.deleteAlbum(album)}
      />
    </div>
  );
}
