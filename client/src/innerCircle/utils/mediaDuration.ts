// How long the media reader waits for a file's metadata before calling its length unknown.
const kMetadataTimeoutMs = 10_000;

/**
 * The length in seconds of an audio or video file as the platform's media reader reports it;
 * null when it cannot be read or is not a finite number (a live recording reports infinity).
 */
export function readMediaDuration(file: Blob, kind: "audio" | "video"): Promise<number | null> {
  const url = URL.createObjectURL(file);
  const media = document.createElement(kind);
  media.preload = "metadata";
  return new Promise<number | null>((resolve) => {
    const finish = (seconds: number | null) => {
      window.clearTimeout(timer);
      media.removeAttribute("src");
      media.load();
      URL.revokeObjectURL(url);
      resolve(seconds);
    };
    const timer = window.setTimeout(() => finish(null), kMetadataTimeoutMs);
    media.onloadedmetadata = () => finish(Number.isFinite(media.duration) ? media.duration : null);
    media.onerror = () => finish(null);
    media.src = url;
  });
}
