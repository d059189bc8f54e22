// The still of a diary video: its first frame, drawn only once the engine has really decoded it.
// A video element reports "loaded" before any frame exists in some engines (the desktop web view
// among them), and drawing then gives a blank picture, so each engine's own signal is awaited.

export const kStillWidth = 720;
export const kStillQuality = 0.85;
// How long a still may take before the video is published without one.
const kStillTimeoutMs = 15_000;
// Polls of the decoded-frame counters where no frame callback exists.
const kDecodePollMs = 50;

/** The still's size: 720 pixels wide, the height keeping the video's proportions (rounded). */
export function stillSize(
  videoWidth: number,
  videoHeight: number,
): { width: number; height: number } | null {
  if (!(videoWidth > 0) || !(videoHeight > 0)) return null;
  return { width: kStillWidth, height: Math.round((kStillWidth * videoHeight) / videoWidth) };
}

type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (callback: () => void) => number;
  webkitDecodedFrameCount?: number;
};

/** Whether the engine says it has decoded a frame; null when it keeps no such count. */
function decodedFrames(video: FrameVideo): boolean | null {
  const quality = video.getVideoPlaybackQuality?.();
  if (quality && quality.totalVideoFrames > 0) return true;
  if (typeof video.webkitDecodedFrameCount === "number") return video.webkitDecodedFrameCount > 0;
  return quality ? false : null;
}

function once(target: EventTarget, event: string): Promise<void> {
  return new Promise((resolve) => target.addEventListener(event, () => resolve(), { once: true }));
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => window.setTimeout(resolve, ms));
}

/** Resolves once the first frame is presented, by the engine's frame callback. */
async function firstFrameByCallback(
  video: FrameVideo,
  request: NonNullable<FrameVideo["requestVideoFrameCallback"]>,
) {
  const presented = new Promise<void>((resolve) => request.call(video, () => resolve()));
  // A paused element presents nothing; playing it muted presents frame 0 first.
  await video.play();
  await presented;
  video.pause();
  if (video.currentTime > 0) {
    video.currentTime = 0;
    await once(video, "seeked");
  }
}

/** Resolves once a frame is loaded at the start and the engine counts it decoded. */
async function firstFrameByEvents(video: FrameVideo, signal: AbortSignal) {
  if (video.readyState < HTMLMediaElement.HAVE_CURRENT_DATA) await once(video, "loadeddata");
  video.currentTime = 0;
  await once(video, "seeked");
  while (!signal.aborted && decodedFrames(video) === false) await delay(kDecodePollMs);
}

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, "image/jpeg", kStillQuality));
}

async function drawFirstFrame(video: FrameVideo, signal: AbortSignal): Promise<Blob> {
  const request = video.requestVideoFrameCallback;
  if (!request) {
    await firstFrameByEvents(video, signal);
  } else {
    // Playing may be refused by the engine's autoplay policy; the events then tell instead.
    await firstFrameByCallback(video, request).catch(() => firstFrameByEvents(video, signal));
  }
  if (signal.aborted) throw new Error("the first frame took too long");
  const size = stillSize(video.videoWidth, video.videoHeight);
  if (!size) throw new Error("the video has no picture size");
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2D canvas");
  context.drawImage(video, 0, 0, size.width, size.height);
  const still = await encodeJpeg(canvas);
  if (!still) throw new Error("the still could not be encoded");
  return still;
}

/**
 * The first frame of a video file as a JPEG still (720 pixels wide, quality 0.85); null when
 * none can be made, so that the video is published without one. Needs only the page's DOM.
 */
export async function captureVideoStill(file: Blob): Promise<Blob | null> {
  const url = URL.createObjectURL(file);
  const video: FrameVideo = document.createElement("video");
  video.muted = true;
  video.playsInline = true;
  video.preload = "auto";
  const timeout = new AbortController();
  const timer = window.setTimeout(() => timeout.abort(), kStillTimeoutMs);
  const failed = new Promise<never>((_, reject) => {
    video.addEventListener("error", () => reject(new Error("the video cannot be decoded")), {
      once: true,
    });
    timeout.signal.addEventListener("abort", () =>
      reject(new Error("the first frame took too long")),
    );
  });
  video.src = url;
  try {
    return await Promise.race([drawFirstFrame(video, timeout.signal), failed]);
  } catch (error) {
    console.error("Video still failed:", error);
    return null;
  } finally {
    window.clearTimeout(timer);
    timeout.abort();
    video.pause();
    video.removeAttribute("src");
    video.load();
    URL.revokeObjectURL(url);
  }
}
