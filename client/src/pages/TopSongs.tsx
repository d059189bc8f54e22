import { useEffect, useState } from "react";

import { callFunction, pageUrlOf } from "../callables";
import { useAuth } from "../context/AuthContext";
import {
  kNoSupport,
  readSongFigures,
  readSupportFigures,
  type SongFigures,
  type SupportFigures,
} from "../services/artistDashboard";
import { invokeHost, isInsideHost } from "../utils/hostBridge";
import "./TopSongs.css";

const kInvalidUrl = "Invalid dashboard URL.";

async function payoutDashboardUrl(): Promise<string | null> {
  return pageUrlOf(await callFunction("getStripeDashboardLinkV2"));
}

/**
 * Inside the desktop host the payout dashboard opens in the system browser; in a browser a
 * tab is opened first, while the click still counts as a user gesture, and filled later.
 */
async function openPayoutDashboard(): Promise<void> {
  if (isInsideHost()) {
    const url = await payoutDashboardUrl();
    if (url) await invokeHost("plugin:shell|open", { path: url });
    else alert(kInvalidUrl);
    return;
  }
  const tab = window.open("", "_blank");
  try {
    const url = await payoutDashboardUrl();
    if (!url) {
      alert(kInvalidUrl);
      tab?.close();
      return;
    }
    if (tab) tab.location.href = url;
  } catch (failure) {
    tab?.close();
    throw failure;
  }
}

/** The artist dashboard: support figures, the payout dashboard and songs ranked by streams. */
export default function TopSongs() {
  const { user } = useAuth();
  const [support, setSupport] = useState<SupportFigures>(kNoSupport);
  const [songs, setSongs] = useState<SongFigures[]>([]);
  const [opening, setOpening] = useState(false);

  useEffect(() => {
    if (!user) return;
    let shown = true;
    // A failed read leaves its figures at zero; nothing is shown for it.
    readSupportFigures(user.uid)
      .then((figures) => shown && setSupport(figures))
      .catch((failure: unknown) => console.error("Dashboard support figures failed:", failure));
    readSongFigures(user.uid)
      .then((figures) => shown && setSongs(figures))
      .catch((failure: unknown) => console.error("Dashboard song figures failed:", failure));
    return () => {
      shown = false;
    };
  }, [user]);

  async function handleOpenDashboard() {
    setOpening(true);
    try {
      await openPayoutDashboard();
    } catch (failure) {
      console.error("❌ Stripe dashboard error:", failure);
      alert("Fehler beim Laden des Dashboards.");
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
