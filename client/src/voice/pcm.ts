// The relay carries 16-bit little-endian mono PCM at 16 kHz, in frames of 20 ms.

export const kVoiceSampleRate = 16000;
/** 20 ms at 16 kHz: 640 bytes, a third of the largest frame the relay takes. */
export const kFrameSamples = 320;

/** Samples of -1..1 as 16-bit integers, clipped. */
export function floatToPcm16(samples: Float32Array): Int16Array {
  const pcm = new Int16Array(samples.length);
  for (let i = 0; i < samples.length; i += 1) {
    const clipped = Math.max(-1, Math.min(1, samples[i] ?? 0));
    pcm[i] = Math.round(clipped < 0 ? clipped * 0x8000 : clipped * 0x7fff);
  }
  return pcm;
}

export function pcm16ToFloat(pcm: Int16Array): Float32Array<ArrayBuffer> {
  const samples = new Float32Array(pcm.length);
  for (let i = 0; i < pcm.length; i += 1) samples[i] = (pcm[i] ?? 0) / 0x8000;
  return samples;
}

/** The samples as little-endian bytes, whatever the machine's own byte order. */
export function pcm16Bytes(pcm: Int16Array): Uint8Array {
  const bytes = new Uint8Array(pcm.length * 2);
  const view = new DataView(bytes.buffer);
  pcm.forEach((sample, i) => view.setInt16(i * 2, sample, true));
  return bytes;
}

/** Little-endian bytes as samples; a trailing half sample is left out. */
export function pcm16FromBytes(bytes: DataView): Int16Array {
  const pcm = new Int16Array(Math.floor(bytes.byteLength / 2));
  for (let i = 0; i < pcm.length; i += 1) pcm[i] = bytes.getInt16(i * 2, true);
  return pcm;
}

/**
 * Converts a stream from one sample rate to a lower one: each output sample is the mean of the
 * input it spans (fractions of samples weighted), which also keeps most tones above the new
 * Nyquist frequency out. State carries over between calls, so blocks of any length join up.
 */
export class Downsampler {
  private readonly ratio: number;
  private filled = 0;
  private sum = 0;

  constructor(inputRate: number, outputRate: number) {
    this.ratio = inputRate / outputRate;
  }

  push(input: Float32Array): Float32Array {
    const output: number[] = [];
    for (const sample of input) {
      let remaining = 1;
      while (remaining > 0) {
        const take = Math.min(remaining, this.ratio - this.filled);
        this.sum += sample * take;
        this.filled += take;
        remaining -= take;
        // A tolerance, so fractional ratios do not lose an output sample to rounding.
        if (this.filled >= this.ratio - 1e-9) {
          output.push(this.sum / this.ratio);
          this.sum = 0;
          this.filled = 0;
        }
      }
    }
    return Float32Array.from(output);
  }
}

/** Cuts a stream of samples into frames of one size; the rest waits for the next call. */
export class Framer {
  private pending = new Int16Array(0);

  constructor(private readonly size: number) {}

  push(samples: Int16Array): Int16Array[] {
    const joined = new Int16Array(this.pending.length + samples.length);
    joined.set(this.pending);
    joined.set(samples, this.pending.length);
    const frames: Int16Array[] = [];
    let offset = 0;
    for (; offset + this.size <= joined.length; offset += this.size) {
      frames.push(joined.slice(offset, offset + this.size));
    }
    this.pending = joined.slice(offset);
    return frames;
  }
}
