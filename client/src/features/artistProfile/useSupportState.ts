import { useCallback, useEffect, useRef, useState } from "react";

import type { SupportLevel } from "../../records/support";
import { onSupportLevel, readSupportLevel } from "../../services/support";
import type { SupportState } from "../payments/supportActions";

const kNoSupport: SupportState = { isFan: false, isPremiumFan: false };

export function supportStateOf(level: SupportLevel): SupportState {
  return { isFan: level !== "none", isPremiumFan: level === "premium" };
}

export interface SupportStateControl {
  support: SupportState;
  setSupport(change: (shown: SupportState) => SupportState): void;
  /** The level the page read while loading; dropped once the live listener has spoken. */
  offerLoadedLevel(level: SupportLevel): void;
}

/** What is shown, and for which viewer: a state of another viewer is no state at all. */
interface Shown {
  viewer: string | null;
  support: SupportState;
}

/**
 * The viewer's support for the owner while the page is open: kept current by a live listener on
 * the support record, and read once more for each new `rereadKey` that is not null (each visit
 * of an address that carries `success=true`, as the return from a checkout does).
 */
export function useSupportState(
  ownerId: string,
  viewer: string | null,
  rereadKey: string | null,
): SupportStateControl {
  const [shown, setShown] = useState<Shown>({ viewer, support: kNoSupport });
  const support = shown.viewer === viewer ? shown.support : kNoSupport;
  const listenerSpoke = useRef(false);

  useEffect(() => {
    listenerSpoke.current = false;
    if (viewer === null) return;
    return onSupportLevel(
      viewer,
      ownerId,
      (level) => {
        listenerSpoke.current = true;
        setShown({ viewer, support: supportStateOf(level) });
      },
      (error) => console.error("❌ Support listener failed:", error),
    );
  }, [ownerId, viewer]);

  useEffect(() => {
    if (rereadKey === null || viewer === null) return;
    let current = true;
    readSupportLevel(viewer, ownerId).then(
      (level) => {
        if (current) setShown({ viewer, support: supportStateOf(level) });
      },
      (error: unknown) => console.error("❌ Support read failed:", error),
    );
    return () => {
      current = false;
    };
  }, [ownerId, viewer, rereadKey]);

  const setSupport = useCallback(
    (change: (current: SupportState) => SupportState) =>
      setShown((before) => ({
        viewer,
        support: change(before.viewer === viewer ? before.support : kNoSupport),
      })),
    [viewer],
  );

  const offerLoadedLevel = useCallback(
    (level: SupportLevel) => {
      if (!listenerSpoke.current) setShown({ viewer, support: supportStateOf(level) });
    },
    [viewer],
  );

  return { support, setSupport, offerLoadedLevel };
}
