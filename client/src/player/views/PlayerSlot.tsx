import { lazy, Suspense } from "react";

import { useSupportFollowing } from "../useSupportFollowing";

// The player views load after the gate, in their own chunk.
const PlayerManager = lazy(() =>
  import("./PlayerManager").then(({ PlayerManager }) => ({ default: PlayerManager })),
);

/** Sits after the route switch on every route, so the player views outlive each navigation. */
export function PlayerSlot() {
  useSupportFollowing();
  return (
    <Suspense fallback={null}>
      <PlayerManager />
    </Suspense>
  );
}
