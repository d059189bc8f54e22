import { useCallback, useEffect, useEffectEvent, useState } from "react";

interface Loaded<T> {
  key: string;
  value: T;
}

/**
 * Loads what the view shows for `key`: `load` runs whenever the key changes (never for null),
 * and its result is kept only while the view still shows that key, so an answer that arrives
 * after the view moved on (or closed) is dropped. `load` must not reject: it turns its own
 * failures into a value. `onLoaded`, when given, receives each kept result as it arrives.
 * Answers the result for the current key, undefined until it arrives, and a function that
 * changes the shown result in place.
 */
export function useLoad<T>(
  key: string | null,
  load: () => Promise<T>,
  onLoaded?: (value: T) => void,
): [T | undefined, (change: (value: T) => T) => void] {
  const [loaded, setLoaded] = useState<Loaded<T> | null>(null);
  const run = useEffectEvent(load);
  const arrived = useEffectEvent((value: T) => onLoaded?.(value));

  useEffect(() => {
    if (key === null) return;
    let current = true;
    void run().then((value) => {
      if (!current) return;
      setLoaded({ key, value });
      arrived(value);
    });
    return () => {
      current = false;
    };
  }, [key]);

  const change = useCallback(
    (update: (value: T) => T) =>
      setLoaded((shown) => shown && { key: shown.key, value: update(shown.value) }),
    [],
  );

  return [loaded?.key === key && key !== null ? loaded.value : undefined, change];
}
