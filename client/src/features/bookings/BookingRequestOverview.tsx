import { useState } from "react";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { BookingStatus } from "../../records/bookingRequest";
import { decideBookingRequest, type InboxEntry, readInbox } from "../../services/bookingRequests";

import { receiptText, requestedDateText } from "./bookingTexts";
import { ContactDialog } from "./ContactDialog";
import "./Bookings.css";

const kBadges: Record<BookingStatus, string> = {
  open: "Open",
  accepted: "Accepted",
  declined: "Declined",
};

const kDecisions = [
  ["Accept", "accepted"],
  ["Decline", "declined"],
  ["Reopen", "open"],
] as const;

async function loadInbox(uid: string): Promise<InboxEntry[]> {
  try {
    return await readInbox(uid);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Booking Requests:", error);
    return [];
  }
}

interface CardProps {
  entry: InboxEntry;
  onContact(): void;
  onDecide(status: BookingStatus): void;
}

function RequestCard({ entry, onContact, onDecide }: CardProps) {
  const details = [
    ["Location", entry.location],
    ["Date", requestedDateText(entry.date)],
    ["Type", entry.type],
    ["Phone", entry.phone],
    ["Email", entry.email],
  ] as const;
  return (
    <li className="booking-card" aria-label={entry.senderName}>
      <div className="booking-card-head">
        <strong>{entry.senderName}</strong>
        <span className={`booking-badge booking-badge-${entry.status}`}>
          {kBadges[entry.status]}
        </span>
      </div>
      <dl className="booking-details">
        {details.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      {entry.additionalInfo !== "" && <p className="booking-note">{entry.additionalInfo}</p>}
      <div className="booking-dialog-buttons">
        <button type="button" onClick={onContact}>
          Contact
        </button>
        {kDecisions.map(([label, status]) => (
          <button key={label} type="button" onClick={() => onDecide(status)}>
            {label}
          </button>
        ))}
      </div>
      <span className="booking-receipt">{receiptText(entry.timestamp?.toDate() ?? null)}</span>
    </li>
  );
}

/** The booking requests the signed-in artist received, with the artist's decisions. */
export default function BookingRequestOverview() {
  const uid = useAuth().user?.uid ?? null;
  const [readings, setReadings] = useState(0);
  const [onlyOpen, setOnlyOpen] = useState(false);
  const [contacted, setContacted] = useState<InboxEntry | null>(null);
  const [inbox] = useLoad(uid === null ? null : `${uid}/${readings}`, () =>
    uid === null ? Promise.resolve([]) : loadInbox(uid),
  );

  async function decide(entry: InboxEntry, status: BookingStatus) {
    if (uid === null) return;
    try {
      await decideBookingRequest(uid, entry, status);
    } catch (failure) {
      reportFailure("❌ Booking request could not be updated.", {
        prefix: "❌ Booking decision failed:",
        cause: failure,
      });
    }
    setReadings((count) => count + 1);
  }

  const shown = (inbox ?? []).filter((entry) => !onlyOpen || entry.status === "open");

  return (
    <div className="bookings">
      <h1>Booking Requests</h1>
      <div className="booking-filters">
        <button type="button" aria-pressed={!onlyOpen} onClick={() => setOnlyOpen(false)}>
          All
        </button>
        <button type="button" aria-pressed={onlyOpen} onClick={() => setOnlyOpen(true)}>
          Only Open
        </button>
      </div>
      {inbox !== undefined && shown.length === 0 && <p>No requests found.</p>}
      {shown.length > 0 && (
        <ul className="booking-list">
          {shown.map((entry) => (
            <RequestCard
              key={entry.bookingID}
              entry={entry}
              onContact={() => setContacted(entry)}
              onDecide={(status) => void decide(entry, status)}
            />
          ))}
        </ul>
      )}
      {contacted && <ContactDialog request={contacted} onClose={() => setContacted(null)} />}
    </div>
  );
}
