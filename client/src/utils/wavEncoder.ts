const kHeaderBytes = 44;
const kBytesPerSample = 2;
const kFullScale = 32767;

function writeText(view: DataView, offset: number, text: string): void {
  for (let i = 0; i < text.length; i += 1) view.setUint8(offset + i, text.charCodeAt(i));
}

/**
 * A sample in 16 bits: clamped to −1…1, scaled by 32767 and truncated toward zero, so −1 is
 * stored as −32767 and the scale stays symmetric.
 */
export function pcm16Of(sample: number): number {
  const clamped = Math.max(-1, Math.min(1, sample));
  // `| 0` turns −0 and a NaN sample into 0.
  return Math.trunc(clamped * kFullScale) | 0;
}

/**
 * Encodes channels of equal length as a 16-bit PCM WAV file, little-endian, frames
 * interleaved channel by channel.
 */
export function encodeWav(channels: readonly Float32Array[], sampleRate: number): ArrayBuffer {
  const channelCount = channels.length;
  const frames = channels[0]?.length ?? 0;
  const blockAlign = channelCount * kBytesPerSample;
  const dataBytes = frames * blockAlign;
  const buffer = new ArrayBuffer(kHeaderBytes + dataBytes);
  const view = new DataView(buffer);
  writeText(view, 0, "RIFF");
  view.setUint32(4, kHeaderBytes + dataBytes - 8, true);
  writeText(view, 8, "WAVE");
  writeText(view, 12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channelCount, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, 16, true);
  writeText(view, 36, "data");
  view.setUint32(40, dataBytes, true);
  let offset = kHeaderBytes;
  for (let frame = 0; frame < frames; frame += 1) {
    for (const channel of channels) {
      view.setInt16(offset, pcm16Of(channel[frame] ?? 0), true);
      offset += kBytesPerSample;
    }
  }
  return buffer;
}
