import { useState } from "react";
import { useLocation, useNavigate, useParams, useSearchParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";
import {
  type BookingForm,
  BookingRequestDialog,
  emptyBookingForm,
} from "../bookings/BookingRequestDialog";
import type { SupportActionInput } from "../payments/supportActions";
import { PlaylistSelectorModal } from "../playlists/PlaylistSelectorModal";

import { AlbumsRow } from "./AlbumsRow";
import { ArtistMenu } from "./ArtistMenu";
import { InnerCircleCard } from "./InnerCircleCard";
import { ProfileHeader } from "./ProfileHeader";
import { ReportDialog } from "./ReportDialog";
import { TrackList } from "./TrackList";
import { useArtistProfile } from "./useArtistProfile";
import { useNarrowLayout } from "./useNarrowLayout";
import { useSupportState } from "./useSupportState";
import "./ArtistProfile.css";

/** The one modal state the page may show at a time. */
type Modal = { kind: "booking" } | { kind: "report" } | { kind: "playlist"; song: SongItem };

/**
 * The public page of every account: who the owner is, following and supporting them, their
 * Inner Circle, songs and albums. Open to visitors; every action that writes needs a viewer.
 */
export default function ArtistProfile() {
  const { id = "" } = useParams();
  // Another owner is another visit: no dialog, menu or typed value carries over.
  return <ProfileOf key={id} id={id} />;
}

function ProfileOf({ id }: { id: string }) {
  const [search] = useSearchParams();
  const location = useLocation();
  const navigate = useNavigate();
  const viewer = useAuth().user?.uid ?? null;
  const narrow = useNarrowLayout();
  const { playSong } = usePlayerActions();

  const { support, setSupport, offerLoadedLevel } = useSupportState(
    id,
    viewer,
    search.get("success") === "true" ? location.key : null,
  );
  const { profile, toggleFollow } = useArtistProfile(id, viewer, (loaded) =>
    offerLoadedLevel(loaded.support),
  );
  const [modal, setModal] = useState<Modal | null>(null);
  // Held here, so the typed values stay for the rest of the visit.
  const [bookingForm, setBookingForm] = useState<BookingForm>(emptyBookingForm);

  if (profile === undefined) return <p className="artist-profile-status">Loading...</p>;
  const owner = profile.owner;
  if (owner === null) return <p className="artist-profile-status">User not found.</p>;

  const action: SupportActionInput = {
    artistUid: id,
    artistName: owner.name,
    support,
    setSupport,
  };
  const closeModal = () => setModal(null);

  return (
    <div className="artist-profile">
      <button type="button" className="artist-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <ProfileHeader
        ownerId={id}
        owner={owner}
        songs={profile.songs}
        counts={profile.counts}
        following={profile.following}
        onFollow={() => void toggleFollow()}
        action={action}
        narrow={narrow}
        menu={
          <ArtistMenu
            ownerId={id}
            owner={owner}
            onBook={() => setModal({ kind: "booking" })}
            onReport={() => setModal({ kind: "report" })}
          />
        }
      />
      <InnerCircleCard ownerId={id} members={profile.members} action={action} />
      <TrackList
        ownerId={id}
        viewer={viewer}
        songs={profile.songs}
        pinned={owner.pinnedSongs}
        onPlay={playSong}
        onAddToPlaylist={(song) => setModal({ kind: "playlist", song })}
      />
      <AlbumsRow ownerId={id} albums={profile.albums} />
      {modal?.kind === "booking" && (
        <BookingRequestDialog
          artistUid={id}
          form={bookingForm}
          onFormChange={setBookingForm}
          onClose={closeModal}
        />
      )}
      {modal?.kind === "report" && (
        <ReportDialog ownerId={id} ownerName={owner.name} onClose={closeModal} />
      )}
      {modal?.kind === "playlist" && (
        <PlaylistSelectorModal song={modal.song} onClose={closeModal} />
      )}
    </div>
  );
}
