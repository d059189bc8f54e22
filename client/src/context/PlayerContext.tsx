import type { ReactNode } from "react";

/** Will hold the page's one player; for now it only passes its children through. */
export function PlayerProvider({ children }: { children: ReactNode }) {
  return children;
}
