import { kFrameSamples, kVoiceSampleRate } from "../pcm";
import type { RemoteFrame } from "../relayMessages";
import type { MicrophoneTrack, VoiceAudio } from "../voiceAudio";

const kFrameMs = (kFrameSamples * 1000) / kVoiceSampleRate;

/** A 20 ms frame of a loud tone; every frame of one microphone carries `marker` first. */
export function toneFrame(marker: number): Int16Array {
  const frame = new Int16Array(kFrameSamples);
  for (let i = 0; i < frame.length; i += 1) {
    frame[i] = Math.round(12000 * Math.sin((2 * Math.PI * 440 * i) / kVoiceSampleRate));
  }
  frame[0] = marker;
  return frame;
}

/**
 * The microphone and loudspeaker of a test in Node, where there is no audio device: the
 * microphone plays a tone in real time while published, the loudspeaker keeps what it hears.
 */
export class ToneDevice implements VoiceAudio {
  readonly heard: RemoteFrame[] = [];
  /** Microphones opened and not yet closed. */
  openMicrophones = 0;
  opened = 0;
  refuseMicrophone = false;

  constructor(readonly marker: number) {}

  start(): void {}

  openMicrophone(): Promise<MicrophoneTrack> {
    if (this.refuseMicrophone) {
      return Promise.reject(new DOMException("Permission denied", "NotAllowedError"));
    }
    this.openMicrophones += 1;
    this.opened += 1;
    let sink: ((frame: Int16Array) => void) | null = null;
    const timer = setInterval(() => sink?.(toneFrame(this.marker)), kFrameMs);
    return Promise.resolve({
      publishTo: (next) => {
        sink = next;
      },
      close: () => {
        clearInterval(timer);
        sink = null;
        this.openMicrophones -= 1;
      },
    });
  }

  play(frame: RemoteFrame): void {
    this.heard.push(frame);
  }

  silence(): void {}

  /** The speakers heard since `from` (an index into `heard`), each once. */
  speakersSince(from: number): string[] {
    return [...new Set(this.heard.slice(from).map((frame) => frame.uid))];
  }
}
