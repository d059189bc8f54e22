import type { ReactNode } from "react";

import { reportFailure } from "../../components/alerts";
import { Icon } from "../../components/icons";
import type { UserRecord } from "../../records/user";
import { openExternal } from "../../utils/openExternal";
import { toWebAddress } from "../../utils/webAddress";

type SocialField = "instagramName" | "tiktokName" | "youtubeLink" | "website";

const kCameraPath =
  "M7 3h10a4 4 0 0 1 4 4v10a4 4 0 0 1-4 4H7a4 4 0 0 1-4-4V7a4 4 0 0 1 4-4zm0 2a2 2 0 0 0-2 " +
  "2v10a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2zm5 3a4 4 0 1 1 0 8 4 4 0 0 1 0-8zm0 " +
  "2a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm5-3.5a1 1 0 1 1 0 2 1 1 0 0 1 0-2z";
const kNotePath = "M13 3h3a4 4 0 0 0 4 4v3a7 7 0 0 1-4-1.3V15a6 6 0 1 1-6-6v3a3 3 0 1 0 3 3z";
const kScreenPath =
  "M4 6h16a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2zm6 3v6l5-3z";
const kGlobePath =
  "M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm-1.5 2.2A8 8 0 0 0 4.1 11h3.4c.2-2.6 1.2-5 " +
  "3-6.8zm3 0c1.8 1.8 2.8 4.2 3 6.8h3.4a8 8 0 0 0-6.4-6.8zM9.5 11h5c-.2-2.3-1.1-4.4-2.5-6-" +
  "1.4 1.6-2.3 3.7-2.5 6zm-5.4 2a8 8 0 0 0 6.4 6.8c-1.8-1.8-2.8-4.2-3-6.8zm5.4 0c.2 2.3 1.1 " +
  "4.4 2.5 6 1.4-1.6 2.3-3.7 2.5-6zm7 0c-.2 2.6-1.2 5-3 6.8a8 8 0 0 0 6.4-6.8z";

const kLinks: { field: SocialField; label: string; icon: ReactNode }[] = [
  { field: "instagramName", label: "Instagram", icon: <path d={kCameraPath} /> },
  { field: "tiktokName", label: "TikTok", icon: <path d={kNotePath} /> },
  { field: "youtubeLink", label: "YouTube", icon: <path d={kScreenPath} /> },
  { field: "website", label: "Website", icon: <path d={kGlobePath} /> },
];

/** Opens a stored link in the system browser; only web addresses, never scripts or mail. */
function openSocialLink(stored: string): void {
  const address = toWebAddress(stored);
  if (!address.ok) {
    reportFailure(`❌ ${address.reason}`);
    return;
  }
  void openExternal(address.url);
}

/** One icon per stored link, in a fixed order; nothing when the owner stored none. */
export function SocialLinks({ owner }: { owner: UserRecord }) {
  const links = kLinks.filter(({ field }) => owner[field].trim() !== "");
  if (links.length === 0) return null;
  return (
    <div className="artist-social">
      {links.map(({ field, label, icon }) => (
        <button
          key={field}
          type="button"
          className="artist-social-link"
          aria-label={label}
          title={label}
          onClick={() => openSocialLink(owner[field])}
        >
          <Icon size="20px">{icon}</Icon>
        </button>
      ))}
    </div>
  );
}
