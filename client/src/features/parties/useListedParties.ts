import { useEffect, useState } from "react";

import type { Party } from "../../records/party";
import { type ListedStatus, listenToParties } from "../../services/parties";

const kNoParties: readonly Party[] = [];

/** The parties of one status, latest start first, kept live while the view is open. */
export function useListedParties(status: ListedStatus): readonly Party[] {
  const [parties, setParties] = useState<readonly Party[]>(kNoParties);

  useEffect(
    () =>
      listenToParties(status, setParties, (error) =>
        console.error(`❌ Party list error (${status}):`, error),
      ),
    [status],
  );

  return parties;
}
