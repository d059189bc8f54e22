import { useEffect } from "react";

/**
 * Keeps the signed-in user's support records followed live while the page shows its routes, so
 * that a song start knows the fan status without a read. The listener's code loads after the
 * gate, like the player views.
 */
export function useSupportFollowing(): void {
  useEffect(() => {
    let active = true;
    let stop: (() => void) | undefined;
    void import("../services/support").then(({ followSignedInSupport }) => {
      if (active) stop = followSignedInSupport();
    });
    return () => {
      active = false;
      stop?.();
    };
  }, []);
}
