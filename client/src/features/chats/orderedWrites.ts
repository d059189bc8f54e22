/**
 * Runs writes one after another in the order they were asked for, so that a flag's later value
 * never lands before an earlier one; a failed write is logged under `prefix` and the next runs.
 */
export function orderedWrites(prefix: string): (write: () => Promise<void>) => void {
  let last = Promise.resolve();
  return (write) => {
    last = last.then(write).catch((error: unknown) => console.error(prefix, error));
  };
}
