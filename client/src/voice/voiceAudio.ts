import type { RemoteFrame } from "./relayMessages";

/** The local microphone as a track that is published or not. */
export interface MicrophoneTrack {
  /** Hands every 20 ms frame of 16 kHz samples to `sink` from now on; null stops handing out. */
  publishTo(sink: ((frame: Int16Array) => void) | null): void;
  /** Releases the microphone. */
  close(): void;
}

/** The device side of voice: the microphone and the loudspeaker. */
export interface VoiceAudio {
  /** Lets sound begin; call it inside a click, since engines start audio only from a gesture. */
  start(): void;
  /** Opens the microphone; rejects when it is refused or missing. */
  openMicrophone(): Promise<MicrophoneTrack>;
  /** Plays a remote speaker's frame after the ones before it. */
  play(frame: RemoteFrame): void;
  /** Drops whatever remote audio is still waiting to play. */
  silence(): void;
}
