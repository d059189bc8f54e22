import { useState } from "react";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import {
  kNoSupport,
  readSongFigures,
  readSupportFigures,
  type SongFigures,
} from "../../services/artistDashboard";
import { openPayoutDashboard, PaymentPageError } from "../../services/payments";

import "./TopSongs.css";

const kInvalidUrl = "Invalid dashboard URL.";

/** A failed read leaves its figures at zero; nothing is shown for it. */
function withFallback<T>(read: Promise<T>, fallback: T, prefix: string): Promise<T> {
  return read.catch((failure: unknown) => {
    console.error(prefix, failure);
    return fallback;
  });
}

/** The artist dashboard: support figures, the payout dashboard and songs ranked by streams. */
export default function TopSongs() {
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const [opening, setOpening] = useState(false);
  const [support = kNoSupport] = useLoad(uid, () =>
    withFallback(readSupportFigures(uid ?? ""), kNoSupport, "Dashboard support figures failed:"),
  );
  const [songs = []] = useLoad(uid, () =>
    withFallback<SongFigures[]>(readSongFigures(uid ?? ""), [], "Dashboard song figures failed:"),
  );

  async function handleOpenDashboard() {
    setOpening(true);
    try {
      await openPayoutDashboard();
    } catch (failure) {
      if (failure instanceof PaymentPageError && failure.code === "no-address") {
        reportFailure(kInvalidUrl);
      } else {
        reportFailure("Fehler beim Laden des Dashboards.", {
          prefix: "❌ Stripe dashboard error:",
          cause: failure,
        });
      }
    } finally {
      setOpening(false);
    }
  }

  return (
    <div className="dashboard">
      <h1>Analytics</h1>
      <div className="dashboard-figures">
        <div className="dashboard-figure">
          <strong>{support.fans}</strong>
          <span>Fans (€0.635)</span>
        </div>
        <div className="dashboard-figure">
          <strong>{support.premiumFans}</strong>
          <span>Premium (€2.84)</span>
        </div>
        <div className="dashboard-figure">
          <strong>€{(support.revenueCents / 100).toFixed(2)}</strong>
          <span>Estimated monthly Revenue</span>
        </div>
      </div>
      <button
        type="button"
        className="dashboard-open"
        disabled={opening}
        onClick={() => void handleOpenDashboard()}
      >
        {opening ? "Loading..." : "Open Dashboard"}
      </button>
      <h2>Top Songs</h2>
      <ol className="dashboard-songs">
        {songs.map((song, index) => (
          <li key={song.id} className="dashboard-song">
            <span className="dashboard-rank">#{index + 1}</span>
            <span className="dashboard-title">{song.title}</span>
            <span className="dashboard-counts">
              <span>{song.streams} Streams</span>
              <span>{song.saved} Saved</span>
              <span>{song.playlists} Playlists</span>
            </span>
          </li>
        ))}
      </ol>
    </div>
  );
}
