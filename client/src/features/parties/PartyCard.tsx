import { isPaidParty, type Party } from "../../records/party";

import { kLiveRightNow } from "./partyCountdown";
import { usePartyCountdown } from "./usePartyCountdown";

// A host without a profile picture leaves the party's picture empty.
const kFallbackPicture = "/placeholder.jpg";

/** The badge colour of a status: green live, amber scheduled, grey anything else. */
function statusClass(status: string): string {
  if (status === "live") return "party-badge party-badge-live";
  if (status === "scheduled") return "party-badge party-badge-scheduled";
  return "party-badge party-badge-other";
}

/** "LIVE IN …" while the start lies ahead; a party without a start counts as starting now. */
function StartBadge({ party }: { party: Party }) {
  const countdown = usePartyCountdown(party.partyDate?.toMillis() ?? null);
  const text =
    countdown === null || countdown === kLiveRightNow ? kLiveRightNow : `LIVE IN ${countdown}`;
  return <span className="party-badge party-badge-countdown">{text}</span>;
}

export function priceLabel(party: Party): string {
  return isPaidParty(party) ? `€${party.price}` : "Free";
}

/** One party of the list: picture, status, countdown while scheduled, title, genre, guests. */
export default function PartyCard({ party, onChoose }: { party: Party; onChoose: () => void }) {
  return (
    <button type="button" className="party-card" data-testid="party-card" onClick={onChoose}>
      <img className="party-card-picture" src={party.imageURL || kFallbackPicture} alt="" />
      <span className="party-card-badges">
        <span className={statusClass(party.status)}>{party.status.toUpperCase()}</span>
        {party.status === "scheduled" && <StartBadge party={party} />}
      </span>
      <strong className="party-card-title">{party.title}</strong>
      <span className="party-card-genre">{party.genre}</span>
      <span className="party-card-guests">{`👥 ${party.participantCount}`}</span>
      <span className="party-card-price">{priceLabel(party)}</span>
    </button>
  );
}
