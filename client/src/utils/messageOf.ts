/** The text of a failure: an error's message, anything else as a string. */
export function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
