// Where the sign-in view goes afterwards: the `next` route a guard sent the user from, but only
// a route inside this app; an address elsewhere (an open redirect) is ignored.

const kOrigin = "http://app.invalid";

function isControl(code: number): boolean {
  return code < 0x20 || code === 0x7f;
}

/** `next` when it names a route of this app ("/…"), else null. */
export function internalRouteOf(next: string | null): string | null {
  if (next === null || !next.startsWith("/") || next.startsWith("//") || next.includes("\\")) {
    return null;
  }
  // Control characters are dropped by address parsing and could turn "/\t/x" into "//x".
  if (Array.from(next).some((character) => isControl(character.charCodeAt(0)))) return null;
  try {
    const url = new URL(next, kOrigin);
    return url.origin === kOrigin ? `${url.pathname}${url.search}${url.hash}` : null;
  } catch {
    return null;
  }
}
