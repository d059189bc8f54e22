import type { PlayerItem } from "./types";

/** The queue a start plays through: an empty one behaves as if it held only the played item. */
export function effectiveQueue<T extends PlayerItem>(item: T, queue: readonly T[]): readonly T[] {
  return queue.length === 0 ? [item] : queue;
}

/** Index of the first queue item with the played item's id, or −1 when there is none. */
export function positionOf(item: PlayerItem, queue: readonly PlayerItem[]): number {
  return queue.findIndex((entry) => entry.id === item.id);
}

/** The index after `position`, or null at the queue's end. From −1 this is the first item. */
export function nextIndex(position: number, length: number): number | null {
  const next = position + 1;
  return next < length ? next : null;
}

/** The index before `position`, or null at the queue's start. */
export function previousIndex(position: number): number | null {
  const previous = position - 1;
  return previous >= 0 ? previous : null;
}
