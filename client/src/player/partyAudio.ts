/**
 * The listening party's audio: one element for the whole page, apart from the main player, so
 * that a party and the player never release each other's sound.
 */
export class PartyAudio {
  private audio: HTMLAudioElement | null = null;
  private source = "";
  /** The start waiting for its source to load, removed when a newer operation overtakes it. */
  private pendingStart: (() => void) | null = null;

  constructor(private readonly createAudio: () => HTMLAudioElement) {}

  /**
   * Plays `source` from `positionAt()` seconds, asked only once the source can play, so that
   * loading time never turns into lag behind the others. The address is loaded only when it
   * differs from the current one. A start the platform refuses leaves the audio silent.
   */
  play(source: string, positionAt: () => number): void {
    const audio = this.element();
    this.cancelPendingStart();
    if (source !== this.source) {
      this.source = source;
      audio.src = source;
    }
    const start = () => {
      this.cancelPendingStart();
      audio.currentTime = Math.max(0, positionAt());
      this.startAudio(audio);
    };
    if (audio.readyState >= HTMLMediaElement.HAVE_FUTURE_DATA) {
      start();
      return;
    }
    this.pendingStart = start;
    audio.addEventListener("canplay", start);
  }

  /** Pauses where the audio is. */
  pause(): void {
    this.cancelPendingStart();
    this.audio?.pause();
  }

  /** Continues a paused audio from where it is. */
  resume(): void {
    const audio = this.audio;
    if (audio?.paused && this.source !== "" && this.pendingStart === null) this.startAudio(audio);
  }

  /** Pauses and returns to the beginning. */
  stop(): void {
    this.cancelPendingStart();
    const audio = this.audio;
    if (!audio) return;
    audio.pause();
    if (this.source !== "") audio.currentTime = 0;
  }

  isPaused(): boolean {
    return this.audio?.paused ?? true;
  }

  /** Sets the loudness, 0 to 1; the party's ducking ramps it. */
  setVolume(volume: number): void {
    this.element().volume = Math.min(1, Math.max(0, volume));
  }

  private element(): HTMLAudioElement {
    this.audio ??= this.createAudio();
    return this.audio;
  }

  private startAudio(audio: HTMLAudioElement): void {
    audio.play().catch((error: unknown) => console.warn("🎵 Party audio start refused:", error));
  }

  private cancelPendingStart(): void {
    if (this.pendingStart) this.audio?.removeEventListener("canplay", this.pendingStart);
    this.pendingStart = null;
  }
}

/** The page's one party audio. */
export const partyAudio = new PartyAudio(() => new Audio());
