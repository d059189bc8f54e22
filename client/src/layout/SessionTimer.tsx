import { useEffect, useState } from "react";

import { type Countdown, countdownOf, kAccessExpiresKey, revokeAccess } from "../utils/accessGrant";
import { reloadPage } from "../utils/pageReload";

import "./SessionTimer.css";

function readCountdown(): Countdown {
  return countdownOf(sessionStorage.getItem(kAccessExpiresKey), Date.now());
}

/** The remaining time of the access grant; when it runs out the page reloads into the gate. */
export function SessionTimer({ onExpire = reloadPage }: { onExpire?: () => void }) {
  const [countdown, setCountdown] = useState<Countdown>(readCountdown);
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
  return <div className="session-timer">{countdown.text}</div>;
}
