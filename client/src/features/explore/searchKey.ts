/**
 * What the explore search looks up for a typed text: the whole text lower-cased, spaces kept
 * (a trailing space is part of the key); null when there is nothing but white space to look up.
 */
export function searchKeyOf(text: string): string | null {
  return text.trim() === "" ? null : text.toLowerCase();
}
