import type { RemoteFrame, SpeakerVolume } from "./relayMessages";
import type { MicrophoneTrack, VoiceAudio } from "./voiceAudio";
import { voiceUserId } from "./voiceId";
import type { VoiceLink, VoiceRelay } from "./voiceLink";

/** "host" publishes the microphone, "audience" only listens. */
export type VoiceRole = "host" | "audience";

export type VolumeListener = (speakers: SpeakerVolume[]) => void;

export interface VoiceServiceSettings {
  /** The voice application id, fixed at build time; empty when the build has none. */
  appId: string;
  relay: VoiceRelay;
  audio: VoiceAudio;
}

export function roleFor(maySpeak: boolean): VoiceRole {
  return maySpeak ? "host" : "audience";
}

/**
 * The application's one voice channel connection: join a party's channel, speak or only listen,
 * leave. Failures are logged and leave the channel as it was; the party goes on without voice.
 * Operations run one after the other in call order, so a role asked for while a join is still
 * under way is applied once the join has finished.
 */
export class VoiceService {
  private link: VoiceLink | null = null;
  private channelId: string | null = null;
  private microphone: MicrophoneTrack | null = null;
  private appliedRole: VoiceRole | null = null;
  private readonly volumeListeners = new Set<VolumeListener>();
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly settings: VoiceServiceSettings) {}

  /** Lets voice be heard; call it inside a click. */
  startAudio(): void {
    this.settings.audio.start();
  }

  /**
   * Joins `channelId` with its access token, publishing the microphone when `maySpeak`. Already
   * in this channel: only applies the role.
   */
  join(channelId: string, token: string, maySpeak: boolean): Promise<void> {
    return this.inTurn(async () => {
      if (!this.settings.appId) {
        console.error("Missing Agora App ID");
        return;
      }
      if (!token) {
        console.error("Missing Agora token");
        return;
      }
      if (this.link && this.channelId === channelId) {
        await this.applyRoleNow(maySpeak);
        return;
      }
      this.disconnect();
      try {
        this.link = await this.connect(channelId, token);
        this.channelId = channelId;
      } catch (error) {
        console.error("JOIN FAILED:", error);
        return;
      }
      await this.applyRoleNow(maySpeak);
    });
  }

  /** Publishes the microphone when `maySpeak`, else closes it and only listens. */
  applyRole(maySpeak: boolean): Promise<void> {
    return this.inTurn(() => this.applyRoleNow(maySpeak));
  }

  /** Closes the microphone and leaves the channel. */
  leave(): Promise<void> {
    return this.inTurn(() => {
      this.disconnect();
      return Promise.resolve();
    });
  }

  /**
   * Calls `listener` with every volume report of the joined channel (about five a second while
   * someone speaks, then one without speakers), and with an empty report when the channel ends.
   * Answers the function that stops it.
   */
  onVolumes(listener: VolumeListener): () => void {
    this.volumeListeners.add(listener);
    return () => this.volumeListeners.delete(listener);
  }

  private inTurn(operation: () => Promise<void>): Promise<void> {
    const turn = this.queue.then(operation);
    // The caller sees a failure; the operations after it still run.
    this.queue = turn.catch(() => undefined);
    return turn;
  }

  private async connect(channelId: string, token: string): Promise<VoiceLink> {
    const link = await this.settings.relay.connect(channelId, token, {
      onFrame: (frame: RemoteFrame) => {
        if (this.link === link) this.settings.audio.play(frame);
      },
      onVolumes: (speakers) => {
        if (this.link === link) this.reportVolumes(speakers);
      },
      onClosed: (reason) => {
        if (this.link !== link) return;
        console.warn("Voice channel closed:", reason);
        this.disconnect();
      },
    });
    // Both ends derive the numeric id from the uid; a relay that names another is not ours.
    if (link.voiceId !== voiceUserId(link.uid)) {
      link.close();
      throw new Error(`the relay named voice id ${link.voiceId} for ${link.uid}`);
    }
    return link;
  }

  private async applyRoleNow(maySpeak: boolean): Promise<void> {
    const link = this.link;
    if (!link) {
      console.warn("Not connected, skipping role update");
      return;
    }
    const target = roleFor(maySpeak);
    if (target === this.appliedRole) return;
    try {
      if (target === "audience") {
        this.closeMicrophone();
      } else {
        const microphone = this.microphone ?? (await this.settings.audio.openMicrophone());
        // The channel may have ended while the microphone was being opened.
        if (this.link !== link) {
          microphone.close();
          throw new Error("the voice channel ended before the microphone opened");
        }
        this.microphone = microphone;
        microphone.publishTo((frame) => link.sendAudio(frame));
      }
      this.appliedRole = target;
    } catch (error) {
      console.error("ROLE UPDATE FAILED:", error);
    }
  }

  private closeMicrophone(): void {
    this.microphone?.publishTo(null);
    this.microphone?.close();
    this.microphone = null;
  }

  private disconnect(): void {
    this.closeMicrophone();
    const wasJoined = this.link !== null;
    this.link?.close();
    this.link = null;
    this.channelId = null;
    this.appliedRole = null;
    this.settings.audio.silence();
    if (wasJoined) this.reportVolumes([]);
  }

  private reportVolumes(speakers: SpeakerVolume[]): void {
    for (const listener of [...this.volumeListeners]) listener(speakers);
  }
}
