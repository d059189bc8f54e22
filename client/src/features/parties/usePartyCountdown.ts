import { useEffect, useState } from "react";

import { formatCountdown, remainingSeconds } from "./partyCountdown";

/**
 * The countdown to `startMs`, recomputed once a second, the first time one second after it is
 * shown; null without a start.
 */
export function usePartyCountdown(startMs: number | null): string | null {
  const [now, setNow] = useState(Date.now);

  useEffect(() => {
    if (startMs === null) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [startMs]);

  return startMs === null ? null : formatCountdown(remainingSeconds(startMs, now));
}
