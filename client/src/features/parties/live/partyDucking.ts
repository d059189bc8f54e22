/** How far the party's music dips while someone speaks on the stage. */
export const kDuckedDb = -12;
/** The dip reaches its depth this fast, so the first words are heard... */
const kAttackMs = 150;
/** ...and the music comes back gently after the last ones. */
const kReleaseMs = 600;
const kStepMs = 20;
/**
 * The relay reports five times a second while someone speaks and once when all are silent; a
 * channel that closes mid-sentence sends no last report, so a dip also ends after this long.
 */
const kSilenceMs = 1000;

/** The level in dB `elapsedMs` after `fromDb`, moving toward `targetDb` at the ramp's rate. */
export function rampedDb(fromDb: number, targetDb: number, elapsedMs: number): number {
  if (targetDb < fromDb) return Math.max(targetDb, fromDb + (kDuckedDb / kAttackMs) * elapsedMs);
  return Math.min(targetDb, fromDb - (kDuckedDb / kReleaseMs) * elapsedMs);
}

export function gainOfDb(db: number): number {
  return 10 ** (db / 20);
}

/**
 * Dips the party's music while the voice relay reports a speaker and brings it back after,
 * ramping the loudness in small steps rather than jumping.
 */
export class PartyDucking {
  private levelDb = 0;
  private targetDb = 0;
  private rampTimer: ReturnType<typeof setInterval> | null = null;
  private silenceTimer: ReturnType<typeof setTimeout> | null = null;
  private lastStep = 0;

  constructor(private readonly setVolume: (volume: number) => void) {}

  /** Takes one volume report: whether anyone is speaking on the stage. */
  report(speaking: boolean): void {
    if (this.silenceTimer !== null) clearTimeout(this.silenceTimer);
    this.silenceTimer = speaking ? setTimeout(() => this.report(false), kSilenceMs) : null;
    this.rampTo(speaking ? kDuckedDb : 0);
  }

  /** Ends the ramp and leaves the music at full loudness. */
  dispose(): void {
    if (this.silenceTimer !== null) clearTimeout(this.silenceTimer);
    this.silenceTimer = null;
    this.stopRamp();
    this.levelDb = 0;
    this.targetDb = 0;
    this.setVolume(1);
  }

  private rampTo(targetDb: number): void {
    this.targetDb = targetDb;
    if (this.rampTimer !== null || this.levelDb === targetDb) return;
    this.lastStep = performance.now();
    this.rampTimer = setInterval(() => this.step(), kStepMs);
  }

  private step(): void {
    const now = performance.now();
    this.levelDb = rampedDb(this.levelDb, this.targetDb, now - this.lastStep);
    this.lastStep = now;
    this.setVolume(gainOfDb(this.levelDb));
    if (this.levelDb === this.targetDb) this.stopRamp();
  }

  private stopRamp(): void {
    if (this.rampTimer !== null) clearInterval(this.rampTimer);
    this.rampTimer = null;
  }
}
