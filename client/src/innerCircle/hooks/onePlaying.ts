import { createContext } from "react";

/**
 * Which media card of the feed plays: at most one. A card that starts claims the place and
 * pauses the one before; a card that pauses gives the place up.
 */
export class OnePlaying {
  private current: { id: string; pause: () => void } | null = null;

  start(id: string, pause: () => void): void {
    const before = this.current;
    this.current = { id, pause };
    if (before && before.id !== id) before.pause();
  }

  stop(id: string): void {
    if (this.current?.id === id) this.current = null;
  }

  get playing(): string | null {
    return this.current?.id ?? null;
  }
}

export const PlayingContext = createContext<OnePlaying>(new OnePlaying());
