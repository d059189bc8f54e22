const kIdModulus = 10000;

/**
 * The numeric id a user is known by in a party's voice channel: h = h × 31 + c over the UTF-16
 * code units of `uid`, wrapped to a signed 32-bit integer after each step, then |h mod 10000|
 * (the remainder takes the sign of h), and 1 where that is 0. Every client and the relay derive
 * the same number from the uid; two users may share one.
 */
export function voiceUserId(uid: string): number {
  let h = 0;
  for (let i = 0; i < uid.length; i += 1) {
    h = (Math.imul(h, 31) + uid.charCodeAt(i)) | 0;
  }
  const id = Math.abs(h % kIdModulus);
  return id === 0 ? 1 : id;
}
