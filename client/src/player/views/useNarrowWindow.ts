import { useSyncExternalStore } from "react";

/** Windows this wide or narrower get the touch layouts. */
const kNarrowQuery = "(max-width: 768px)";

function subscribe(onChange: () => void): () => void {
  const query = window.matchMedia(kNarrowQuery);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, () => window.matchMedia(kNarrowQuery).matches);
}
