import { useSyncExternalStore } from "react";

/** Windows up to this width get the narrow layout. */
const kNarrowMaxWidth = 768;

function subscribe(onChange: () => void): () => void {
  window.addEventListener("resize", onChange);
  return () => window.removeEventListener("resize", onChange);
}

/** True while the window is at most 768 pixels wide; follows resizing. */
export function useNarrowLayout(): boolean {
  return useSyncExternalStore(subscribe, () => window.innerWidth <= kNarrowMaxWidth);
}
