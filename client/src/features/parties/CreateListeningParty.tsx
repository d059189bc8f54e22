import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import { createParty } from "../../services/parties";
import { readArtistSongs } from "../../services/songs";
import { findUserRecord } from "../../services/users";

import { formProblem, kEmptyPartyForm, partyInputOf, toggledSelection } from "./partyForm";
import "./Parties.css";

const kNoSongs: readonly SongItem[] = [];

/** The creator's record; null when it is missing or could not be read, which blocks creating. */
async function loadCreator(uid: string): Promise<UserRecord | null> {
  try {
    return await findUserRecord(uid);
  } catch (error) {
    console.error("❌ User record error:", error);
    return null;
  }
}

async function loadSongs(uid: string): Promise<readonly SongItem[]> {
  try {
    return await readArtistSongs(uid);
  } catch (error) {
    console.error("❌ Songs could not be loaded:", error);
    return kNoSongs;
  }
}

/** The artist schedules a party of their own songs. */
export default function CreateListeningParty() {
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [form, setForm] = useState(kEmptyPartyForm);
  const [busy, setBusy] = useState(false);
  const [creator] = useLoad(uid, () => loadCreator(uid ?? ""));
  const [songs] = useLoad(uid, () => loadSongs(uid ?? ""));

  async function create() {
    if (busy) return;
    const problem = formProblem(form);
    if (problem !== null) {
      reportFailure(problem);
      return;
    }
    if (!creator) {
      console.error("❌ Party creation error:", new Error("the user record is not loaded"));
      return;
    }
    setBusy(true);
    try {
      await createParty(partyInputOf(form), creator);
    } catch (error) {
      console.error("❌ Party creation error:", error);
      setBusy(false);
      return;
    }
    showNotice("Party created successfully");
    void navigate("/");
  }

  return (
    <div className="party-create">
      <h1>Create Listening Party</h1>
      <input
        placeholder="Stream Title"
        aria-label="Stream Title"
        value={form.title}
        onChange={(event) => setForm({ ...form, title: event.target.value })}
      />
      <textarea
        placeholder="Promotion Text"
        aria-label="Promotion Text"
        rows={4}
        value={form.promotionText}
        onChange={(event) => setForm({ ...form, promotionText: event.target.value })}
      />
      <input
        type="datetime-local"
        aria-label="Start"
        value={form.startText}
        onChange={(event) => setForm({ ...form, startText: event.target.value })}
      />
      <div className="party-create-songs" role="group" aria-label="Songs">
        {(songs ?? kNoSongs).map((song) => {
          const selected = form.selected.includes(song.id);
          return (
            <button
              key={song.id}
              type="button"
              aria-pressed={selected}
              className={selected ? "party-song party-song-selected" : "party-song"}
              onClick={() =>
                setForm({ ...form, selected: toggledSelection(form.selected, song.id) })
              }
            >
              {song.title}
            </button>
          );
        })}
      </div>
      <label className="party-create-check">
        <input
          type="checkbox"
          checked={form.freeForAll}
          onChange={(event) => setForm({ ...form, freeForAll: event.target.checked })}
        />
        Free for all?
      </label>
      {!form.freeForAll && (
        <>
          <input
            type="number"
            min={0}
            step="0.01"
            placeholder="Price"
            aria-label="Price"
            value={form.priceText}
            onChange={(event) => setForm({ ...form, priceText: event.target.value })}
          />
          <p className="party-create-note">We take 15% of the entry fee.</p>
        </>
      )}
      <label className="party-create-check">
        <input
          type="checkbox"
          checked={form.allowMore}
          onChange={(event) => setForm({ ...form, allowMore: event.target.checked })}
        />
        Allow more than 100 people?
      </label>
      {form.allowMore && (
        <div className="party-create-audience" role="radiogroup" aria-label="Audience">
          <label>
            <input
              type="radio"
              name="audience"
              checked={form.largerAudience === 500}
              onChange={() => setForm({ ...form, largerAudience: 500 })}
            />
            Up to 500
          </label>
          <label>
            <input
              type="radio"
              name="audience"
              checked={form.largerAudience === 1000}
              onChange={() => setForm({ ...form, largerAudience: 1000 })}
            />
            Up to 1000
          </label>
          <p className="party-create-note">
            {form.largerAudience === 500 ? "This option costs 8€." : "This option costs 11€."}
          </p>
        </div>
      )}
      <button
        type="button"
        className="party-create-submit"
        disabled={busy}
        onClick={() => void create()}
      >
        Create Party
      </button>
    </div>
  );
}
