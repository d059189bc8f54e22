import { type ChangeEvent, useState } from "react";

import { reportFailure } from "../../components/alerts";
import type { TourFields } from "../../records/tour";
import { lookUpCity } from "../../services/concerts";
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

const kCityNotFound =
  "⚠️ We could not find this city on the map, so this concert won't appear in nearby searches.";
/** How long a finished save waits for the city check before the dialog closes without it. */
const kCityCheckPatienceMs = 4000;

/** Whether the map knows the city; null when the check failed (it is logged). */
async function cityOnMap(city: string, country: string): Promise<boolean | null> {
  try {
    return (await lookUpCity(city, country)).found;
  } catch (failure) {
    console.error("❌ City lookup failed:", failure);
    return null;
  }
}

function withinPatience(answer: Promise<boolean | null>): Promise<boolean | null> {
  const patience = new Promise<null>((resolve) => {
    setTimeout(() => resolve(null), kCityCheckPatienceMs);
  });
  return Promise.race([answer, patience]);
}

interface Props {
  uid: string;
  onSaved(): void;
  onCancel(): void;
}

/**
 * "Add Concert". Its values live only while it is open, so every opening starts empty. A save
 * without a readable start stores nothing and uploads nothing. When the city field is left, and
 * again when the tour is saved, the service checks that the city is on the map: one it cannot
 * place never appears in nearby searches, and the artist is told so. The check never holds up
 * or prevents a save.
 */
export function AddConcertDialog({ uid, onSaved, onCancel }: Props) {
  const [fields, setFields] = useState<TourFields>(kEmptyFields);
  const [start, setStart] = useState("");
  const [flyer, setFlyer] = useState<File | null>(null);
  const [saving, setSaving] = useState(false);
  const [savedOffMap, setSavedOffMap] = useState(false);
  // "city\ncountry" → whether the map knows that place.
  const [cityChecks, setCityChecks] = useState<Record<string, boolean>>({});
  const place = `${fields.city.trim()}\n${fields.country.trim()}`;
  const offMap = cityChecks[place] === false;

  async function checkCity(): Promise<boolean | null> {
    const city = fields.city.trim();
    if (city === "") return null;
    const checked = place;
    const found = await cityOnMap(city, fields.country.trim());
    if (found !== null) setCityChecks((checks) => ({ ...checks, [checked]: found }));
    return found;
  }

  function chooseFlyer(event: ChangeEvent<HTMLInputElement>) {
    setFlyer(event.target.files?.[0] ?? null);
  }

  async function save() {
    if (saving) return;
    const startsAt = concertStartOf(start);
    if (startsAt === null) return;
    setSaving(true);
    const cityCheck = checkCity();
    try {
      await addTour(uid, fields, startsAt, flyer);
      if ((await withinPatience(cityCheck)) === false) setSavedOffMap(true);
      else onSaved();
    } catch (failure) {
      reportFailure("❌ Tour could not be saved.", {
        prefix: "❌ Tour save failed:",
        cause: failure,
      });
    } finally {
      setSaving(false);
    }
  }

  if (savedOffMap) {
    return (
      <div className="tour-dialog-backdrop">
        <div className="tour-dialog" role="dialog" aria-modal="true" aria-labelledby="add-concert">
          <h2 id="add-concert">Add Concert</h2>
          <p>Tour saved.</p>
          <p role="status">{kCityNotFound}</p>
          <div className="tour-dialog-buttons">
            <button type="button" className="tour-primary" onClick={onSaved}>
              OK
            </button>
          </div>
        </div>
      </div>
    );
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
            onBlur={field === "city" || field === "country" ? () => void checkCity() : undefined}
          />
        ))}
        {offMap && <p role="status">{kCityNotFound}</p>}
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
