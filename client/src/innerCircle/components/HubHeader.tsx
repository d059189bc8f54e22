import { useState } from "react";

import { mediumDate } from "../theme/formats";

import { OwnerChip } from "./OwnerChip";

export const kDefaultCover = "/default-cover.jpg";
export const kDefaultProfile = "/default-profile.png";

interface HubHeaderProps {
  /** Empty without one. */
  artistName: string;
  artistPicture: string;
  headerImageURL: string;
  memberCount: number;
  accent: string;
  isOwner: boolean;
  /** When the visitor became a supporter; null when unknown. */
  memberSince: Date | null;
  onEditBackground: () => void;
}

/**
 * The header card: the hub's picture, its member count and the artist. A visitor turns it over
 * to the membership on its back; the owner's card stays put and offers "Edit Background".
 */
export function HubHeader(props: HubHeaderProps) {
  const { artistName, headerImageURL, memberCount, accent, isOwner, memberSince } = props;
  const [flipped, setFlipped] = useState(false);
  const header = headerImageURL || kDefaultCover;
  const since = mediumDate(memberSince);

  return (
    <div
      className={`ic-header-card${flipped ? " ic-flipped" : ""}`}
      data-testid="hub-header"
      onClick={() => {
        if (!isOwner) setFlipped((shown) => !shown);
      }}
    >
      <div className="ic-header-inner">
        <div className="ic-header-face ic-header-front">
          <img className="ic-header-picture" src={header} alt="" />
          <div className="ic-header-fade" />
          <div className="ic-header-text">
            <p className="ic-header-title">Inner Circle</p>
            <p className="ic-header-members">{`${memberCount} already inside`}</p>
            <div className="ic-header-artist">
              <img src={props.artistPicture || kDefaultProfile} alt="" />
              <span>{artistName || "Artist"}</span>
            </div>
          </div>
          {isOwner && (
            <div className="ic-header-chip">
              <OwnerChip label="Edit Background" accent={accent} onClick={props.onEditBackground} />
            </div>
          )}
        </div>
        {!isOwner && (
          <div className="ic-header-face ic-header-back">
            <img className="ic-header-picture ic-header-mirrored" src={header} alt="" />
            <div className="ic-header-text">
              <p className="ic-header-title">
                {`You belong to ${artistName || "this artist"}’s Inner Circle`}
              </p>
              <p className="ic-header-members">
                {since ? `Member since ${since}` : "Tap to flip back"}
              </p>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
