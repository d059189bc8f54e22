import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import type { UserRecord } from "../../records/user";
import { openExternal } from "../../utils/openExternal";
import { toWebAddress } from "../../utils/webAddress";

import { PopupMenu } from "./PopupMenu";

interface ArtistMenuProps {
  ownerId: string;
  owner: UserRecord;
  onBook(): void;
  onReport(): void;
}

/**
 * Opens the donation page in the system browser. Only https addresses pass, since the page
 * takes payment details; answers false (and tells the viewer) for anything else.
 */
function openDonation(payPalLink: string): boolean {
  const address = toWebAddress(payPalLink, { httpsOnly: true });
  if (!address.ok) {
    reportFailure("No PayPal Link available.");
    return false;
  }
  void openExternal(address.url);
  return true;
}

/** The header's "⋯" menu: booking, tour dates, broadcasts, merch, donation and report. */
export function ArtistMenu({ ownerId, owner, onBook, onReport }: ArtistMenuProps) {
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);

  /** Runs an entry that always closes the menu. */
  const closing = (action: () => void) => () => {
    action();
    return true;
  };
  // Every entry closes the menu, except a donation that found no page to open.
  const entries: { label: string; run(): boolean }[] = [
    ...(owner.allowsBookingRequests ? [{ label: "Book", run: closing(onBook) }] : []),
    { label: "Tour Dates", run: closing(() => navigate(`/user/${ownerId}/tourdates`)) },
    ...(owner.isArtist
      ? [
          { label: "Broadcast", run: closing(() => navigate("/broadcasts")) },
          { label: "Merch", run: closing(() => navigate(`/user/${ownerId}/merch`)) },
        ]
      : []),
    { label: "Donate", run: () => openDonation(owner.payPalLink) },
    { label: "Report", run: closing(onReport) },
  ];

  return (
    <PopupMenu
      label="Artist menu"
      open={open}
      onOpenChange={setOpen}
      entries={entries.map(({ label, run }) => ({
        label,
        run: () => {
          if (run()) setOpen(false);
        },
      }))}
    />
  );
}
