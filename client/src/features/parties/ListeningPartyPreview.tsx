import { useEffect, useRef } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { askUser, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import type { Party } from "../../records/party";
import type { UserRecord } from "../../records/user";
import { cancelParty, joinParty, startParty, toggleReminder } from "../../services/parties";

import { previewControlsOf } from "./previewControls";
import { startTicketCheckout } from "./ticketCheckout";
import { usePartyCountdown } from "./usePartyCountdown";
import { usePartyPreview } from "./usePartyPreview";
import "./Parties.css";

function HostBlock({ artistID, host }: { artistID: string; host: UserRecord | null }) {
  const navigate = useNavigate();
  return (
    <button type="button" className="party-host" onClick={() => void navigate(`/user/${artistID}`)}>
      {host?.profileImageURL && (
        <img className="party-host-picture" src={host.profileImageURL} alt="" />
      )}
      <strong>{host ? host.artistName || host.name : ""}</strong>
      <span>is hosting this listening party</span>
    </button>
  );
}

/** The countdown while scheduled (none without a start), "LIVE" while live. */
function StartLine({ party }: { party: Party }) {
  const scheduled = party.status === "scheduled";
  const countdown = usePartyCountdown(scheduled ? (party.partyDate?.toMillis() ?? null) : null);
  if (party.status === "live") return <p className="party-preview-live">LIVE</p>;
  return countdown === null ? null : <p className="party-preview-countdown">{countdown}</p>;
}

interface PartyPageProps {
  party: Party;
  host: UserRecord | null;
  uid: string | null;
  hasTicket: boolean | undefined;
  reminderSet: boolean;
}

/** The party's details and the controls the viewer is offered. */
function PartyPage({ party, host, uid, hasTicket, reminderSet }: PartyPageProps) {
  const navigate = useNavigate();
  const checkouts = useRef<(() => void)[]>([]);
  // Until the ticket listener has answered, a holder must not be offered a second ticket.
  const controls = previewControlsOf(party, uid, hasTicket ?? true);

  // A checkout still waiting for its window's message stops waiting when the view closes.
  useEffect(() => {
    const open = checkouts.current;
    return () => open.forEach((stop) => stop());
  }, []);

  function runMain() {
    if (controls.main.action === "start") {
      if (!askUser("Start Listening Party?")) return;
      startParty(party.id).catch((error: unknown) =>
        console.error("❌ startListeningPartyV2 error:", error),
      );
    } else if (controls.main.action === "join") {
      joinParty(party.id).then(
        () => void navigate(`/party/${party.id}/live`),
        (error: unknown) => console.error("❌ joinListeningPartyV2 error:", error),
      );
    }
  }

  function toggleOwnReminder() {
    if (uid === null) return;
    toggleReminder(uid, party.id).catch((error: unknown) =>
      console.error("❌ Reminder error:", error),
    );
  }

  function cancel() {
    cancelParty(party.id).catch((error: unknown) => console.error("❌ Cancel party error:", error));
  }

  return (
    <>
      <h1>{party.title}</h1>
      <HostBlock artistID={party.artistID} host={host} />
      <StartLine party={party} />
      {party.promotionText !== "" && (
        <button
          type="button"
          className="party-preview-promotion"
          onClick={() => showNotice(party.promotionText)}
        >
          {party.promotionText}
        </button>
      )}
      {party.price > 0 && <p className="party-preview-price">{`🎟 €${party.price.toFixed(2)}`}</p>}
      <div className="party-preview-controls">
        <button
          type="button"
          className="party-preview-main"
          disabled={controls.main.action === "wait"}
          onClick={runMain}
        >
          {controls.main.label}
        </button>
        {controls.buyTicket && (
          <button
            type="button"
            onClick={() => checkouts.current.push(startTicketCheckout(party.id))}
          >
            Buy Ticket
          </button>
        )}
        {controls.reminder && (
          <button type="button" onClick={toggleOwnReminder}>
            {reminderSet ? "Reminder Active" : "Notify Me"}
          </button>
        )}
        {controls.cancel && (
          <button type="button" className="party-preview-cancel" onClick={cancel}>
            Cancel Party
          </button>
        )}
      </div>
    </>
  );
}

/** A party before it is entered: the host starts or cancels it, guests buy, wait and enter. */
export default function ListeningPartyPreview() {
  const { partyId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const preview = usePartyPreview(partyId, uid);

  return (
    <div className="party-preview">
      <button type="button" className="party-preview-back" onClick={() => void navigate(-1)}>
        Back
      </button>
      {preview.party === undefined && <p>Loading...</p>}
      {preview.party === null && <p>Party not found</p>}
      {preview.party && (
        <PartyPage
          party={preview.party}
          host={preview.host}
          uid={uid}
          hasTicket={preview.hasTicket}
          reminderSet={preview.reminderSet}
        />
      )}
    </div>
  );
}
