import { encodeWav } from "./wavEncoder";

export const kPreviewSeconds = 20;

/** The clip's length in frames: the first `seconds`, or the whole audio when it is shorter. */
export function previewFrameCount(seconds: number, sampleRate: number, length: number): number {
  return Math.min(Math.floor(seconds * sampleRate), length);
}

/**
 * Makes the preview clip on this machine: decodes the whole file at the output device's rate,
 * renders only the clip's frames unchanged and encodes them as 16-bit PCM WAV.
 */
export async function createAudioPreview(file: Blob, seconds = kPreviewSeconds): Promise<File> {
  const context = new AudioContext();
  try {
    const decoded = await context.decodeAudioData(await file.arrayBuffer());
    const frames = previewFrameCount(seconds, decoded.sampleRate, decoded.length);
    const offline = new OfflineAudioContext(decoded.numberOfChannels, frames, decoded.sampleRate);
    const source = offline.createBufferSource();
    source.buffer = decoded;
    source.connect(offline.destination);
    source.start(0);
    const clip = await offline.startRendering();
    const channels = Array.from({ length: clip.numberOfChannels }, (_, c) =>
      clip.getChannelData(c),
    );
    return new File([encodeWav(channels, clip.sampleRate)], "preview.wav", { type: "audio/wav" });
  } finally {
    await context.close();
  }
}
