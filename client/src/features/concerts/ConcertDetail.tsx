import { useNavigate, useParams } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import type { ConcertRecord } from "../../records/concert";
import { readConcert } from "../../services/concerts";
import { openExternal } from "../../utils/openExternal";
import { toWebAddress } from "../../utils/webAddress";

import "./Concerts.css";

type Reading = { concert: ConcertRecord | null } | { failed: true };

async function loadConcert(id: string): Promise<Reading> {
  try {
    return { concert: await readConcert(id) };
  } catch (failure) {
    console.error("❌ Concert could not be loaded:", failure);
    return { failed: true };
  }
}

function startText(concert: ConcertRecord): string {
  return (
    concert.date?.toDate().toLocaleString(undefined, { dateStyle: "full", timeStyle: "short" }) ??
    "TBA"
  );
}

/** The ticket shop, when the artist gave a web address; anything else offers no button. */
function ticketShop(concert: ConcertRecord): string | null {
  if (concert.ticketPlatform.trim() === "") return null;
  const address = toWebAddress(concert.ticketPlatform);
  return address.ok ? address.url : null;
}

function ConcertPage({ concert }: { concert: ConcertRecord }) {
  const shop = ticketShop(concert);
  return (
    <>
      {concert.flyerURL && <img className="concert-detail-flyer" src={concert.flyerURL} alt="" />}
      <h1>{concert.concertName || "Untitled Concert"}</h1>
      <strong>{concert.artistName}</strong>
      <span>
        {concert.venue}
        {concert.venue && concert.city ? ", " : ""}
        {concert.city}
      </span>
      <span>{startText(concert)}</span>
      {shop && (
        <button type="button" className="concert-buy" onClick={() => void openExternal(shop)}>
          Buy Ticket
        </button>
      )}
    </>
  );
}

/** One concert of the nearby search, for any visitor. */
export default function ConcertDetail() {
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const [reading] = useLoad(id, () => loadConcert(id));

  return (
    <div className="concert-detail">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      {reading === undefined && <p>Loading concert...</p>}
      {reading !== undefined && "failed" in reading && <p>This concert could not be loaded.</p>}
      {reading !== undefined && "concert" in reading && reading.concert === null && (
        <p>Concert not found.</p>
      )}
      {reading !== undefined && "concert" in reading && reading.concert !== null && (
        <ConcertPage concert={reading.concert} />
      )}
    </div>
  );
}
