import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useLoad } from "../../hooks/useLoad";
import type { TourRecord } from "../../records/tour";
import { openExternal } from "../../utils/openExternal";

import { loadTours } from "./loadTours";
import { calendarAddress, ticketAddress, tourMapAddress } from "./tourLinks";
import { placeLine, priceLine } from "./tourTexts";
import "./Tours.css";

function dayText(tour: TourRecord): string {
  if (!tour.date) return "TBA";
  return tour.date
    .toDate()
    .toLocaleDateString(undefined, { weekday: "short", day: "2-digit", month: "short" });
}

function TourCard({ tour }: { tour: TourRecord }) {
  const ticket = ticketAddress(tour);

  function buyTicket() {
    if (!ticket) return;
    if (ticket.ok) void openExternal(ticket.url);
    else reportFailure(`❌ ${ticket.reason}`);
  }

  function addToCalendar() {
    const address = calendarAddress(tour);
    if (address) void openExternal(address);
  }

  return (
    <li className="tour-card">
      <span className="tour-day">{dayText(tour)}</span>
      <div className="tour-text">
        <strong>{tour.concertName || "Untitled Concert"}</strong>
        <span>{placeLine(tour)}</span>
        <span>{priceLine(tour)}</span>
      </div>
      <div className="tour-buttons">
        {ticket && (
          <button type="button" className="tour-primary" onClick={buyTicket}>
            Buy Ticket
          </button>
        )}
        <button type="button" onClick={addToCalendar}>
          Calendar
        </button>
        <button type="button" onClick={() => void openExternal(tourMapAddress(tour))}>
          Map
        </button>
      </div>
    </li>
  );
}

/** Every concert of a user, past ones included, for any visitor. */
export default function TourDates() {
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const [tours] = useLoad(id, () => loadTours(id));

  return (
    <div className="tours">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>Tour Dates</h1>
      {tours === undefined && <p>Lade Tourdaten...</p>}
      {tours?.length === 0 && <p>No upcoming shows.</p>}
      {tours !== undefined && tours.length > 0 && (
        <ul className="tour-list">
          {tours.map((tour) => (
            <TourCard key={tour.id} tour={tour} />
          ))}
        </ul>
      )}
    </div>
  );
}
