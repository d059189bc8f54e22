/**
 * When each frame of one remote speaker plays. Frames arrive unevenly; playing each one at once
 * would leave gaps and overlaps, so frames are laid end to end starting `targetDelay` seconds
 * after the first arrives. The delay absorbs the network's jitter. When the speaker falls
 * silent or the network stalls and the line runs dry, the next frame starts a new line with
 * the same delay; when frames pile up beyond `maxDelay` (a burst after a stall), the newest are
 * dropped until the line is back within it, so the delay never grows for good.
 */
export class JitterSchedule {
  private nextStart = Number.NEGATIVE_INFINITY;

  constructor(
    private readonly targetDelay: number,
    private readonly maxDelay: number,
  ) {}

  /** The time at which a frame of `duration` seconds that arrives at `now` starts, or null to drop it. */
  place(duration: number, now: number): number | null {
    if (this.nextStart < now) this.nextStart = now + this.targetDelay;
    if (this.nextStart - now > this.maxDelay) return null;
    const start = this.nextStart;
    this.nextStart += duration;
    return start;
  }
}
