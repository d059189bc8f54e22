import { kBlockCaptureProcessor, loadBlockCapture } from "../utils/blockCapture";

import { Downsampler, floatToPcm16, Framer, kFrameSamples, kVoiceSampleRate } from "./pcm";
import type { MicrophoneTrack } from "./voiceAudio";

function release(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}

/**
 * Opens the microphone (audio only) and captures it through `context` as 20 ms frames of 16 kHz
 * PCM. Rejects with the browser's error when the microphone is refused or missing.
 */
export async function captureMicrophone(context: AudioContext): Promise<MicrophoneTrack> {
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: { echoCancellation: true, noiseSuppression: true },
    video: false,
  });
  let sink: ((frame: Int16Array) => void) | null = null;
  let source: MediaStreamAudioSourceNode;
  let capture: AudioWorkletNode;
  try {
    await loadBlockCapture(context);
    source = context.createMediaStreamSource(stream);
    capture = new AudioWorkletNode(context, kBlockCaptureProcessor, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 1,
      channelCountMode: "explicit",
    });
  } catch (error) {
    release(stream);
    throw error;
  }
  const downsampler = new Downsampler(context.sampleRate, kVoiceSampleRate);
  const framer = new Framer(kFrameSamples);
  capture.port.onmessage = (event: MessageEvent<Float32Array>) => {
    const frames = framer.push(floatToPcm16(downsampler.push(event.data)));
    if (sink) frames.forEach(sink);
  };
  source.connect(capture);
  // The processor only runs while it is connected to the output; it writes silence there.
  capture.connect(context.destination);
  return {
    publishTo(next) {
      sink = next;
    },
    close() {
      sink = null;
      capture.port.onmessage = null;
      source.disconnect();
      capture.disconnect();
      release(stream);
    },
  };
}
