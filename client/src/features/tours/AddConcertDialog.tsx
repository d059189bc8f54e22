import { type ChangeEvent, useState } from "react";

import { reportFailure } from "../../components/alerts";
import type { TourFields } from "../../records/tour";
import { addTour } from "../../services/tours";

import { concertStartOf } from "./concertStart";

const kEmptyFields: TourFields = {
  concertName: "",
  venue: "",
  location: "",
  city: "",
  country: "",
  price: "",
  ticketsAvailable: false,
  ticketPlatform: "",
};

const kTextInputs = [
  ["concertName", "Concert Name"],
  ["venue", "Venue"],
  ["location", "Address"],
  ["city", "City"],
  ["country", "Country"],
  ["price", "Price (€)"],
] as const;

interface Props {
  uid: string;
  onSaved(): void;
  onCancel(): void;
}

/**
 * "Add Concert". Its values live only while it is open, so every opening starts empty. A save
 * without a readable start stores nothing and uploads nothing.
 */
export function AddConcertDialog({ uid, onSaved, onCancel }: Props) {
  const [fields, setFields] = useState<TourFields>(kEmptyFields);
  const [start, setStart] = useState("");
  const [flyer, setFlyer] = useState<File | null>(null);
  const [saving, setSaving] = useState(false);

  function chooseFlyer(event: ChangeEvent<HTMLInputElement>) {
    setFlyer(event.target.files?.[0] ?? null);
  }

  async function save() {
    if (saving) return;
    const startsAt = concertStartOf(start);
    if (startsAt === null) return;
    setSaving(true);
    try {
      await addTour(uid, fields, startsAt, flyer);
      onSaved();
    } catch (failure) {
      reportFailure("❌ Tour could not be saved.", {
        prefix: "❌ Tour save failed:",
        cause: failure,
      });
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="tour-dialog-backdrop">
      <div className="tour-dialog" role="dialog" aria-modal="true" aria-labelledby="add-concert">
        <h2 id="add-concert">Add Concert</h2>
        {kTextInputs.map(([field, label]) => (
          <input
            key={field}
            placeholder={label}
            aria-label={label}
            value={fields[field]}
            onChange={(event) => setFields({ ...fields, [field]: event.target.value })}
          />
        ))}
        <input
          type="datetime-local"
          aria-label="Date and time"
          value={start}
          onChange={(event) => setStart(event.target.value)}
        />
        <label>
          Flyer:
          <input type="file" accept="image/*" onChange={chooseFlyer} />
        </label>
        <label>
          <input
            type="checkbox"
            checked={fields.ticketsAvailable}
            onChange={(event) => setFields({ ...fields, ticketsAvailable: event.target.checked })}
          />
          Sell Tickets?
        </label>
        {fields.ticketsAvailable && (
          <input
            placeholder="Ticket Link (https://...)"
            aria-label="Ticket Link (https://...)"
            value={fields.ticketPlatform}
            onChange={(event) => setFields({ ...fields, ticketPlatform: event.target.value })}
          />
        )}
        <div className="tour-dialog-buttons">
          <button
            type="button"
            className="tour-primary"
            disabled={saving}
            onClick={() => void save()}
          >
            Save
          </button>
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
        </div>
      </div>
    </div>
  );
}
