import { useState } from "react";

import { askUser, reportFailure } from "../../components/alerts";
import { TrashIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { TourRecord } from "../../records/tour";
import { deleteTour } from "../../services/tours";

import { AddConcertDialog } from "./AddConcertDialog";
import { loadTours } from "./loadTours";
import { placeLine, priceLine } from "./tourTexts";
import "./Tours.css";

function startText(tour: TourRecord): string {
  return (
    tour.date?.toDate().toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" }) ??
    "TBA"
  );
}

/** The signed-in artist's concerts: add and delete. */
export default function ArtistTourDates() {
  const uid = useAuth().user?.uid ?? null;
  const [readings, setReadings] = useState(0);
  const [adding, setAdding] = useState(false);
  const [tours] = useLoad(uid === null ? null : `${uid}/${readings}`, () =>
    uid === null ? Promise.resolve([]) : loadTours(uid),
  );

  function readAgain() {
    setReadings((count) => count + 1);
  }

  async function remove(tour: TourRecord) {
    if (uid === null || !askUser("Delete Tour?")) return;
    try {
      await deleteTour(uid, tour.id);
    } catch (failure) {
      reportFailure("❌ Tour could not be deleted.", {
        prefix: "❌ Tour delete failed:",
        cause: failure,
      });
    }
    readAgain();
  }

  if (uid === null) return null;
  return (
    <div className="tours">
      <div className="tours-head">
        <h1>Tour Dates</h1>
        <button type="button" className="tour-primary" onClick={() => setAdding(true)}>
          + Add Tour
        </button>
      </div>
      {tours !== undefined && (
        <ul className="tour-list">
          {tours.map((tour) => (
            <li key={tour.id} className="tour-card">
              <div className="tour-text">
                <strong>{tour.concertName}</strong>
                <span>{placeLine(tour)}</span>
                <span>{priceLine(tour)}</span>
                <span>{startText(tour)}</span>
              </div>
              <button
                type="button"
                className="tour-delete"
                aria-label="Delete Tour"
                onClick={() => void remove(tour)}
              >
                <TrashIcon />
              </button>
            </li>
          ))}
        </ul>
      )}
      {adding && (
        <AddConcertDialog
          uid={uid}
          onSaved={() => {
            setAdding(false);
            readAgain();
          }}
          onCancel={() => setAdding(false)}
        />
      )}
    </div>
  );
}
