/** Minutes without padding, a colon, two-digit seconds (3:07, 0:20); not a number → "0:00". */
export function timeText(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return "0:00";
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
