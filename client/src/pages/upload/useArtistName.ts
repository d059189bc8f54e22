import { useEffect, useEffectEvent } from "react";

import { readUser } from "../../services/users";

/** Reads the user record once and hands over its `artistName`, or empty. */
export function useArtistName(uid: string | undefined, onName: (name: string) => void): void {
  const deliver = useEffectEvent(onName);

  useEffect(() => {
    if (!uid) return;
    let open = true;
    readUser(uid).then(
      (user) => open && deliver(user?.artistName ?? ""),
      (error: unknown) => console.error("❌ Artist name could not be read:", error),
    );
    return () => {
      open = false;
    };
  }, [uid]);
}
