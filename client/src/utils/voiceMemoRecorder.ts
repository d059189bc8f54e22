import { kBlockCaptureProcessor, loadBlockCapture } from "./blockCapture";
import { encodeWav } from "./wavEncoder";

export interface VoiceMemo {
  blob: Blob;
  contentType: string;
}

export interface VoiceMemoOptions {
  signal?: AbortSignal;
  onStart?: () => void;
}

// MediaRecorder writes different containers in the two engines the app runs in, and their
// recordings do not report their true length; PCM stored as WAV plays in both with its exact
// length, so a memo is captured through Web Audio and encoded here.
export const kVoiceMemoContentType = "audio/wav";

/** The memo's length in frames at `sampleRate`. */
export function memoFrameCount(durationMs: number, sampleRate: number): number {
  return Math.round((durationMs * sampleRate) / 1000);
}

/**
 * Joins captured blocks into exactly `frames` frames: what comes after them is cut, and frames
 * the capture had not delivered by the stop are silence.
 */
export function joinBlocks(blocks: readonly Float32Array[], frames: number): Float32Array {
  const joined = new Float32Array(frames);
  let offset = 0;
  for (const block of blocks) {
    if (offset >= frames) break;
    const part = block.subarray(0, frames - offset);
    joined.set(part, offset);
    offset += part.length;
  }
  return joined;
}

function abortError(): DOMException {
  return new DOMException("The recording was aborted.", "AbortError");
}

function release(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}

// Settles with `promise`, or rejects with an AbortError as soon as `signal` aborts; a value
// that arrives after the abort goes to `discard`.
function unlessAborted<T>(
  promise: Promise<T>,
  signal: AbortSignal | undefined,
  discard: (late: T) => void = () => undefined,
): Promise<T> {
  if (!signal) return promise;
  return new Promise((resolve, reject) => {
    const onAbort = (): void => reject(abortError());
    promise.then(
      (value) => {
        signal.removeEventListener("abort", onAbort);
        if (signal.aborted) discard(value);
        else resolve(value);
      },
      (error: unknown) => {
        signal.removeEventListener("abort", onAbort);
        reject(error);
      },
    );
    if (signal.aborted) onAbort();
    else signal.addEventListener("abort", onAbort, { once: true });
  });
}

/**
 * Records `durationMs` of the microphone (audio only) as a mono WAV memo. `onStart` runs once
 * the capture runs, and the recording stops by itself `durationMs` later. The microphone is
 * released in every outcome; an abort through `signal` rejects with an `AbortError`, and a
 * refused or missing microphone rejects with the browser's error.
 */
export async function recordVoiceMemo(
  durationMs: number,
  options: VoiceMemoOptions = {},
): Promise<VoiceMemo> {
  const { signal, onStart } = options;
  if (signal?.aborted) throw abortError();
  const stream = await unlessAborted(
    navigator.mediaDevices.getUserMedia({ audio: true, video: false }),
    signal,
    release,
  );
  let context: AudioContext | undefined;
  try {
    context = new AudioContext();
    await unlessAborted(Promise.all([context.resume(), loadBlockCapture(context)]), signal);
    const blocks = await capture(context, stream, durationMs, signal, onStart);
    const samples = joinBlocks(blocks, memoFrameCount(durationMs, context.sampleRate));
    const wav = encodeWav([samples], context.sampleRate);
    return {
      blob: new Blob([wav], { type: kVoiceMemoContentType }),
      contentType: kVoiceMemoContentType,
    };
  } finally {
    release(stream);
    await context?.close();
  }
}

// Collects the microphone's first channel from the moment the capture runs until `durationMs`
// later, or until `signal` aborts.
function capture(
  context: AudioContext,
  stream: MediaStream,
  durationMs: number,
  signal: AbortSignal | undefined,
  onStart: (() => void) | undefined,
): Promise<Float32Array[]> {
  const blocks: Float32Array[] = [];
  const source = context.createMediaStreamSource(stream);
  const sink = new AudioWorkletNode(context, kBlockCaptureProcessor, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    channelCount: 1,
    channelCountMode: "explicit",
  });
  sink.port.onmessage = (event: MessageEvent<Float32Array>) => {
    blocks.push(event.data);
  };
  source.connect(sink);
  // The processor only runs while it is connected to the output; it writes silence to it.
  sink.connect(context.destination);
  const stopped = new Promise<Float32Array[]>((resolve, reject) => {
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve(blocks);
    }, durationMs);
    const onAbort = (): void => {
      clearTimeout(timer);
      reject(abortError());
    };
    if (signal?.aborted) onAbort();
    else signal?.addEventListener("abort", onAbort, { once: true });
  });
  if (!signal?.aborted) onStart?.();
  return stopped.finally(() => {
    sink.port.onmessage = null;
    source.disconnect();
    sink.disconnect();
  });
}
