// The access gate's grant lives in session storage: it survives reloads of the page but not a
// new window.
export const kAccessGrantedKey = "access_granted";
export const kAccessExpiresKey = "access_expires";
export const kGrantDurationMs = 15 * 60 * 1000;

type GrantStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/** Open when the grant says "true" and its expiry (ms, decimal text) lies after `now`. */
export function hasValidGrant(storage: GrantStorage, now: number): boolean {
  if (storage.getItem(kAccessGrantedKey) !== "true") return false;
  const expires = Number.parseInt(storage.getItem(kAccessExpiresKey) ?? "0", 10);
  return now < expires;
}

export function grantAccess(storage: GrantStorage, now: number): void {
  storage.setItem(kAccessGrantedKey, "true");
  storage.setItem(kAccessExpiresKey, String(now + kGrantDurationMs));
}

export function revokeAccess(storage: GrantStorage): void {
  storage.removeItem(kAccessGrantedKey);
  storage.removeItem(kAccessExpiresKey);
}

export type Countdown =
  { kind: "hidden" } | { kind: "expired" } | { kind: "running"; text: string };

/** What the gate countdown shows for a stored expiry, e.g. "-14:07". */
export function countdownOf(expires: string | null, now: number): Countdown {
  const moment = expires === null ? Number.NaN : Number.parseInt(expires, 10);
  if (Number.isNaN(moment)) return { kind: "hidden" };
  if (moment <= now) return { kind: "expired" };
  const remainingSeconds = Math.floor((moment - now) / 1000);
  const minutes = Math.floor(remainingSeconds / 60);
  const seconds = String(remainingSeconds % 60).padStart(2, "0");
  return { kind: "running", text: `-${minutes}:${seconds}` };
}

async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Compares the salted hash of an entry with the configured one; the password is never stored. */
export async function isGatePassword(
  entry: string,
  salt: string,
  expectedSha256: string,
): Promise<boolean> {
  return (await sha256Hex(salt + entry)) === expectedSha256.toLowerCase();
}
