import type { ReactNode } from "react";

import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import type { ConnectionCounts } from "../../services/connections";
import type { SupportActionInput } from "../payments/supportActions";

import { PlayButton } from "./PlayButton";
import { CountTiles, IdentityLine } from "./ProfileCounts";
import { SocialLinks } from "./SocialLinks";
import { SupportButtons } from "./SupportButtons";

const kDefaultPicture = "/default-profile.png";

interface ProfileHeaderProps {
  ownerId: string;
  owner: UserRecord;
  songs: readonly SongItem[];
  counts: ConnectionCounts | null;
  following: boolean;
  onFollow(): void;
  action: SupportActionInput;
  /** The artist menu, placed among the buttons. */
  menu: ReactNode;
  narrow: boolean;
}

/**
 * Who the owner is and what the viewer can do: narrow, everything stacked with the count tiles
 * below; wide, the picture beside the name and the counts in the identity lines.
 */
export function ProfileHeader(props: ProfileHeaderProps) {
  const { ownerId, owner, songs, counts, following, onFollow, action, menu, narrow } = props;
  const identity = (
    <IdentityLine ownerId={ownerId} counts={counts} genre={owner.genre} linked={!narrow} />
  );
  return (
    <header className={narrow ? "artist-header artist-header-narrow" : "artist-header"}>
      <img
        className="artist-picture"
        src={owner.profileImageURL || kDefaultPicture}
        alt=""
        width={160}
        height={160}
      />
      <div className="artist-header-text">
        <h1>{owner.name}</h1>
        {narrow ? (
          <>
            {identity}
            <SocialLinks owner={owner} />
          </>
        ) : (
          <div className="artist-identity-row">
            {identity}
            <SocialLinks owner={owner} />
          </div>
        )}
        <div className="artist-buttons">
          <PlayButton songs={songs} wide={!narrow} />
          <button type="button" className="artist-follow" onClick={onFollow}>
            {following ? "Following" : "Follow"}
          </button>
          <SupportButtons action={action} />
          {menu}
        </div>
        {narrow && <CountTiles ownerId={ownerId} counts={counts} />}
      </div>
    </header>
  );
}
