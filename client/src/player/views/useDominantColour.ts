import { useLoad } from "../../hooks/useLoad";

import { cssColour, twoColourPalette } from "./palette";

/** Covers are read at this size: enough for two colours, cheap to scan. */
const kSampleSize = 32;

function loadPicture(url: string): Promise<HTMLImageElement> {
  return new Promise((done, fail) => {
    const picture = new Image();
    // Without credentials, so the canvas stays readable for pictures from other origins.
    picture.crossOrigin = "anonymous";
    picture.onload = () => done(picture);
    picture.onerror = () => fail(new Error(`cover could not be loaded: ${url}`));
    picture.src = url;
  });
}

async function dominantColourOf(url: string): Promise<string | null> {
  const picture = await loadPicture(url);
  const canvas = document.createElement("canvas");
  canvas.width = kSampleSize;
  canvas.height = kSampleSize;
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.drawImage(picture, 0, 0, kSampleSize, kSampleSize);
  const palette = twoColourPalette(context.getImageData(0, 0, kSampleSize, kSampleSize).data);
  return palette ? cssColour(palette[0]) : null;
}

/** The cover's dominant colour as CSS, or null while unknown or when it cannot be read. */
export function useDominantColour(coverURL: string | undefined): string | null {
  const url = coverURL ?? "";
  const [colour] = useLoad(url === "" ? null : url, () => dominantColourOf(url).catch(() => null));
  return colour ?? null;
}
