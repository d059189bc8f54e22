import type { RemoteFrame, SpeakerVolume } from "./relayMessages";

/** What a joined channel reports to its owner. */
export interface VoiceLinkEvents {
  onFrame(frame: RemoteFrame): void;
  onVolumes(speakers: SpeakerVolume[]): void;
  /** The relay or the network ended the link, with the relay's reason; never after `close`. */
  onClosed(reason: string): void;
}

/** A joined voice channel. */
export interface VoiceLink {
  /** The user and their numeric voice id, as the relay admitted them. */
  readonly uid: string;
  readonly voiceId: number;
  /** Sends one frame of 16 kHz samples; dropped while the network is behind. */
  sendAudio(frame: Int16Array): void;
  close(): void;
}

/** Where channels are joined: the service's relay, or a hosted voice provider in its place. */
export interface VoiceRelay {
  /** Joins `channelId` with its access token; rejects with the relay's reason as the code. */
  connect(channelId: string, token: string, events: VoiceLinkEvents): Promise<VoiceLink>;
}
