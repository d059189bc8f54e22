import { useEffect, useEffectEvent, useState } from "react";

type Listen<T> = (onValue: (value: T) => void, onError: (failure: Error) => void) => () => void;

interface Kept<T> {
  key: string;
  value: T;
}

/**
 * Follows a live listener for `key` while the view shows it: `listen` starts it whenever the key
 * changes (never for null) and the view ends it when it closes. Answers the last value for the
 * current key, else `initial`; a failed listener is logged under `prefix` and keeps the value.
 */
export function useLiveValue<T>(
  key: string | null,
  initial: T,
  prefix: string,
  listen: Listen<T>,
): T {
  const [kept, setKept] = useState<Kept<T> | null>(null);
  const start = useEffectEvent(listen);

  useEffect(() => {
    if (key === null) return;
    return start(
      (value) => setKept({ key, value }),
      (failure) => console.error(prefix, failure),
    );
  }, [key, prefix]);

  return kept !== null && kept.key === key ? kept.value : initial;
}
