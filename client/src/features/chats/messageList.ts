import type { MessageRecord } from "../../records/chat";

/**
 * Folds one copy's messages into the shown list: a message already shown takes the newer
 * content in its place, a new one joins at the end, and nothing leaves. The list is then
 * ordered by whole seconds, ties keeping their order; a message whose time is not known yet
 * equals every other one, so it keeps its place and the timed ones are ordered around it.
 */
export function mergeMessages(
  shown: readonly MessageRecord[],
  incoming: readonly MessageRecord[],
): MessageRecord[] {
  const merged = [...shown];
  const places = new Map(merged.map((message, place) => [message.id, place]));
  for (const message of incoming) {
    const place = places.get(message.id);
    if (place === undefined) {
      places.set(message.id, merged.length);
      merged.push(message);
    } else {
      merged[place] = message;
    }
  }
  const timed = merged
    .filter((message) => message.timestamp !== null)
    .sort((a, b) => (a.timestamp?.seconds ?? 0) - (b.timestamp?.seconds ?? 0))
    .values();
  return merged.map((message) => (message.timestamp === null ? message : timedNext(timed)));
}

function timedNext(timed: Iterator<MessageRecord>): MessageRecord {
  const next = timed.next();
  if (next.done === true) throw new Error("fewer timed messages than timed places");
  return next.value;
}
