import { useLoad } from "../../hooks/useLoad";
import type { BroadcastRecord } from "../../records/broadcast";
import { readBroadcasts } from "../../services/broadcasts";

async function readOrKeep(author: string): Promise<BroadcastRecord[] | null> {
  try {
    return await readBroadcasts(author);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Broadcasts:", error);
    return null;
  }
}

/**
 * The author's broadcasts, read when `version` changes, and a function that reads them again
 * in place. A failed read keeps what the list showed.
 */
export function useBroadcasts(
  author: string,
  version: number,
): [BroadcastRecord[] | undefined, () => Promise<void>] {
  const [broadcasts, change] = useLoad(`${author}/${version}`, async () => {
    return (await readOrKeep(author)) ?? [];
  });
  const reload = async () => {
    const fresh = await readOrKeep(author);
    if (fresh !== null) change(() => fresh);
  };
  return [broadcasts, reload];
}
