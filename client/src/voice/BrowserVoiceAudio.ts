import { JitterSchedule } from "./jitterSchedule";
import { captureMicrophone } from "./microphoneCapture";
import { kVoiceSampleRate, pcm16ToFloat } from "./pcm";
import type { RemoteFrame } from "./relayMessages";
import type { MicrophoneTrack, VoiceAudio } from "./voiceAudio";

/** Enough to ride out the network's usual unevenness on a few 20 ms frames. */
const kTargetDelaySeconds = 0.08;
/** Past this a speaker's line drops frames rather than fall further behind. */
const kMaxDelaySeconds = 0.3;

/**
 * Voice through Web Audio: one audio context for the page, the microphone captured on it, and
 * each remote speaker's frames played end to end through a jitter schedule of its own.
 */
export class BrowserVoiceAudio implements VoiceAudio {
  private context: AudioContext | null = null;
  private readonly lines = new Map<string, JitterSchedule>();
  private waitingForGesture = false;

  start(): void {
    // Made and resumed synchronously, so the engine counts it as started by the click. An
    // engine without Web Audio must not cost the click its own action.
    try {
      void this.audioContext().resume();
    } catch (error) {
      console.error("❌ Voice audio error:", error);
    }
  }

  openMicrophone(): Promise<MicrophoneTrack> {
    const context = this.audioContext();
    // Capture runs on the context too: one not started by a click yet waits for the next.
    if (context.state !== "running") this.startOnNextGesture();
    return captureMicrophone(context);
  }

  play(frame: RemoteFrame): void {
    const context = this.audioContext();
    if (context.state !== "running") {
      this.startOnNextGesture();
      return;
    }
    let line = this.lines.get(frame.uid);
    if (!line) {
      line = new JitterSchedule(kTargetDelaySeconds, kMaxDelaySeconds);
      this.lines.set(frame.uid, line);
    }
    const duration = frame.pcm.length / kVoiceSampleRate;
    const at = line.place(duration, context.currentTime);
    if (at === null || frame.pcm.length === 0) return;
    const buffer = context.createBuffer(1, frame.pcm.length, kVoiceSampleRate);
    buffer.copyToChannel(pcm16ToFloat(frame.pcm), 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(at);
  }

  silence(): void {
    this.lines.clear();
  }

  private audioContext(): AudioContext {
    this.context ??= new AudioContext();
    return this.context;
  }

  // Voice that comes before any click in the view waits for the first one anywhere.
  private startOnNextGesture(): void {
    if (this.waitingForGesture) return;
    this.waitingForGesture = true;
    // Where the engine lets audio start by itself, this alone is enough.
    void this.audioContext().resume();
    const onGesture = (): void => {
      this.waitingForGesture = false;
      document.removeEventListener("pointerdown", onGesture, true);
      document.removeEventListener("keydown", onGesture, true);
      this.start();
    };
    document.addEventListener("pointerdown", onGesture, true);
    document.addEventListener("keydown", onGesture, true);
  }
}
