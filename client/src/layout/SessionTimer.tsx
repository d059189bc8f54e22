import { useEffect, useState } from "react";

import { useSongLoaded } from "../player/PlayerContext";
import { type Countdown, countdownOf, kAccessExpiresKey, revokeAccess } from "../utils/accessGrant";
import { reloadPage } from "../utils/pageReload";

import "./SessionTimer.css";

function readCountdown(): Countdown {
  return countdownOf(sessionStorage.getItem(kAccessExpiresKey), Date.now());
}

/**
 * The remaining time of the access grant; when it runs out the page reloads into the gate. It
 * sits above the player bar while a song is loaded, since both take the bottom-right corner.
 */
export function SessionTimer({ onExpire = reloadPage }: { onExpire?: () => void }) {
  const [countdown, setCountdown] = useState<Countdown>(readCountdown);
  const songLoaded = useSongLoaded();
  const kind = countdown.kind;

  useEffect(() => {
    if (kind === "hidden") return;
    if (kind === "expired") {
      revokeAccess(sessionStorage);
      onExpire();
      return;
    }
    const timer = setInterval(() => setCountdown(readCountdown()), 1000);
    return () => clearInterval(timer);
  }, [kind, onExpire]);

  if (countdown.kind !== "running") return null;
  const placement = songLoaded ? "session-timer is-above-player" : "session-timer";
  return <div className={placement}>{countdown.text}</div>;
}
