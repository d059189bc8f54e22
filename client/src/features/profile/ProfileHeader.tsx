import { useNavigate } from "react-router-dom";

import type { UserRecord } from "../../records/user";
import { startStripeOnboarding } from "../../services/payments";
import { openExternal } from "../../utils/openExternal";
import { toWebAddress } from "../../utils/webAddress";

import { LinkIcon } from "./ProfileIcons";
import { kProfileLinks, type ProfileLink } from "./profileLinks";

const kDefaultPicture = "/default-profile.png";

/** Opens a stored link in the system browser; an empty field opens nothing. */
function openLink(stored: string): void {
  if (stored === "") return;
  // Records written elsewhere may hold a bare address or another scheme.
  const address = toWebAddress(stored);
  if (address.ok) void openExternal(address.url);
  else console.error("Error opening external link:", address.reason);
}

interface ProfileHeaderProps {
  user: UserRecord;
  /** Undefined until the separate read has answered. */
  payoutReady: boolean | undefined;
  onEditLink: (link: ProfileLink) => void;
}

/** Picture, name and genre, the links and the buttons that lead on from the profile. */
export function ProfileHeader({ user, payoutReady, onEditLink }: ProfileHeaderProps) {
  const navigate = useNavigate();

  return (
    <header className="profile-header">
      <img className="profile-picture" src={user.profileImageURL || kDefaultPicture} alt="" />
      <h1>{user.name}</h1>
      <p className="profile-genre">{user.genre || "No Genre selected"}</p>
      <div className="profile-links">
        {kProfileLinks.map((link) => (
          <button
            key={link.field}
            type="button"
            className="profile-link-icon"
            aria-label={link.label}
            onClick={() => openLink(user[link.field])}
          >
            <LinkIcon field={link.field} />
          </button>
        ))}
      </div>
      <div className="profile-actions">
        {kProfileLinks.map((link) => (
          <button key={link.field} type="button" onClick={() => onEditLink(link)}>
            Edit {link.label}
          </button>
        ))}
      </div>
      {payoutReady === true && <p className="profile-payout-ready">✅ Monetization Active</p>}
      {payoutReady === false && (
        <button type="button" onClick={() => void startStripeOnboarding()}>
          💳 Activate Monetization
        </button>
      )}
      <div className="profile-actions">
        <button type="button" onClick={() => navigate("/edit-profile")}>
          Edit Profile
        </button>
        <button type="button" onClick={() => navigate(`/inner-circle/${user.uid}`)}>
          Enter Inner Circle
        </button>
      </div>
    </header>
  );
}
