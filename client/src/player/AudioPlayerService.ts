import { mayResume, mustStop, reportsStream, seekTarget } from "./previewLimit";
import { effectiveQueue, nextIndex, positionOf, previousIndex } from "./queue";
import type { PlayerItem } from "./types";

export interface PlayerState {
  currentSong: PlayerItem | null;
  isPlaying: boolean;
  queue: readonly PlayerItem[];
  /** Index of the current song in the queue, −1 when the queue does not hold it. */
  position: number;
  /** The listener supports the current song's artist. */
  isFan: boolean;
  /** Seconds into the song. */
  currentTime: number;
  /** Seconds; 0 until the recording's length is known. */
  duration: number;
}

/** What the engine needs from the rest of the page. */
export interface PlayerEnvironment {
  signedInUid(): string | null;
  isFanOf(uid: string, artistID: string): Promise<boolean>;
  /** The address a supporter plays `songURL` from (the service opens full songs only so). */
  fullSongAddress(songURL: string): Promise<string>;
  reportStream(item: PlayerItem, seconds: number): void;
  createAudio(src: string): HTMLAudioElement;
}

/** Seconds before its end within which a recording counts as having ended. */
const kEndTolerance = 0.25;

export const kIdleState: PlayerState = {
  currentSong: null,
  isPlaying: false,
  queue: [],
  position: 0,
  isFan: false,
  currentTime: 0,
  duration: 0,
};

/**
 * The page's one player: one audio element at a time, a queue, the preview limit for
 * listeners who do not support the artist and the stream report for those who do.
 */
export class AudioPlayerService {
  private state: PlayerState = kIdleState;
  private readonly listeners = new Set<() => void>();
  private audio: HTMLAudioElement | null = null;
  private streamReported = false;
  /** Counts starts, so that a start overtaken by a newer one gives up. */
  private starts = 0;

  constructor(private readonly environment: PlayerEnvironment) {}

  getState = (): PlayerState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  playSong = async (item: PlayerItem, queue: readonly PlayerItem[] = []): Promise<void> => {
    const start = ++this.starts;
    this.streamReported = false;
    this.releaseAudio();
    const songs = effectiveQueue(item, queue);
    this.update({
      currentSong: item,
      queue: songs,
      position: positionOf(item, songs),
      isPlaying: false,
      isFan: false,
      currentTime: 0,
      duration: 0,
    });
    try {
      const isFan = await this.fanStatus(item);
      if (start !== this.starts) return;
      const usePreview = !isFan && Boolean(item.previewURL);
      console.log(usePreview ? "🎧 Playing preview" : "🎵 Playing full song");
      this.update({ isFan });
      const source = usePreview ? item.previewURL : await this.recordingAddress(item, isFan);
      if (start !== this.starts) return;
      const audio = this.environment.createAudio(source);
      this.attach(audio, item);
      this.audio = audio;
      await audio.play();
      if (start !== this.starts) return;
      this.update({ isPlaying: true });
    } catch (error) {
      if (start !== this.starts) return;
      console.error("🎵 Playback error:", error);
      this.update({ isPlaying: false });
    }
  };

  togglePlay = (): void => {
    const audio = this.audio;
    if (!audio) return;
    if (this.state.isPlaying) {
      audio.pause();
      this.update({ isPlaying: false });
      return;
    }
    if (!mayResume(this.state.currentTime, this.state.isFan)) return;
    audio.play().then(
      () => {
        if (this.audio === audio) this.update({ isPlaying: true });
      },
      (error: unknown) => console.error("🎵 Playback error:", error),
    );
  };

  skipNext = (): void => {
    const { queue, position } = this.state;
    const next = nextIndex(position, queue.length);
    if (next !== null) void this.playSong(queue[next] as PlayerItem, queue);
  };

  skipPrevious = (): void => {
    const { queue } = this.state;
    const previous = previousIndex(this.state.position);
    if (previous !== null) void this.playSong(queue[previous] as PlayerItem, queue);
  };

  seekTo = (seconds: number): void => {
    const audio = this.audio;
    if (!audio) return;
    const target = seekTarget(seconds, this.state.isFan);
    audio.currentTime = target;
    this.update({ currentTime: target });
  };

  private async fanStatus(item: PlayerItem): Promise<boolean> {
    const uid = this.environment.signedInUid();
    if (uid === null || !item.artistID) return false;
    return this.environment.isFanOf(uid, item.artistID);
  }

  /**
   * The full recording's address: granted to a supporter; the stored one otherwise (a song
   * without a preview, which the service refuses to a listener who is no supporter).
   */
  private async recordingAddress(item: PlayerItem, isFan: boolean): Promise<string> {
    return isFan ? this.environment.fullSongAddress(item.songURL) : item.songURL;
  }

  /** Every handler checks that its element is still the current one: a released one is mute. */
  private attach(audio: HTMLAudioElement, item: PlayerItem): void {
    const current = () => this.audio === audio;
    audio.addEventListener("loadedmetadata", () => {
      if (current() && Number.isFinite(audio.duration)) this.update({ duration: audio.duration });
    });
    audio.addEventListener("timeupdate", () => {
      if (current()) this.onTimeUpdate(audio, item);
    });
    audio.addEventListener("ended", () => {
      if (current()) this.onEnded();
    });
  }

  private onTimeUpdate(audio: HTMLAudioElement, item: PlayerItem): void {
    const position = audio.currentTime;
    const { isFan } = this.state;
    this.update({ currentTime: position });
    if (!item.isExclusive && reportsStream(position, isFan, this.streamReported)) {
      this.streamReported = true;
      this.environment.reportStream(item, Math.floor(position));
    }
    // A recording that ends at the limit (a preview) ends like any song, so the queue goes on.
    const atEnd = audio.ended || audio.duration - position <= kEndTolerance;
    if (!audio.paused && !atEnd && mustStop(position, isFan)) {
      audio.pause();
      this.update({ isPlaying: false });
    }
  }

  private onEnded(): void {
    const { queue, position } = this.state;
    const next = nextIndex(position, queue.length);
    if (next === null) this.update({ isPlaying: false });
    else void this.playSong(queue[next] as PlayerItem, queue);
  }

  private releaseAudio(): void {
    const audio = this.audio;
    if (!audio) return;
    this.audio = null;
    audio.pause();
    audio.removeAttribute("src");
    audio.load();
  }

  private update(change: Partial<PlayerState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
