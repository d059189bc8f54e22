export type Rgb = [number, number, number];

/** Pixels more transparent than this say nothing about the picture's colour. */
const kMinAlpha = 125;
const kRounds = 8;

function distance(a: Rgb, b: Rgb): number {
  return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2;
}

function brightness([r, g, b]: Rgb): number {
  return r + g + b;
}

function opaquePixels(rgba: ArrayLike<number>): Rgb[] {
  const pixels: Rgb[] = [];
  for (let i = 0; i + 3 < rgba.length; i += 4) {
    if ((rgba[i + 3] ?? 0) >= kMinAlpha) {
      pixels.push([rgba[i] ?? 0, rgba[i + 1] ?? 0, rgba[i + 2] ?? 0]);
    }
  }
  return pixels;
}

interface Cluster {
  centre: Rgb;
  sum: Rgb;
  count: number;
}

/**
 * A two-colour palette of RGBA pixel data (as a canvas gives it), the dominant colour first: a
 * two-means split of the opaque pixels, seeded with the darkest and the brightest one. Null
 * when no pixel is opaque.
 */
export function twoColourPalette(rgba: ArrayLike<number>): [Rgb, Rgb] | null {
  const pixels = opaquePixels(rgba);
  const [seed] = pixels;
  if (!seed) return null;
  let dark = seed;
  let bright = seed;
  for (const pixel of pixels) {
    if (brightness(pixel) < brightness(dark)) dark = pixel;
    if (brightness(pixel) > brightness(bright)) bright = pixel;
  }
  const clusters: [Cluster, Cluster] = [
    { centre: dark, sum: [0, 0, 0], count: 0 },
    { centre: bright, sum: [0, 0, 0], count: 0 },
  ];
  for (let round = 0; round < kRounds; round++) {
    for (const cluster of clusters) {
      cluster.sum = [0, 0, 0];
      cluster.count = 0;
    }
    for (const pixel of pixels) {
      const [a, b] = clusters;
      const nearest = distance(pixel, a.centre) <= distance(pixel, b.centre) ? a : b;
      nearest.sum = [
        nearest.sum[0] + pixel[0],
        nearest.sum[1] + pixel[1],
        nearest.sum[2] + pixel[2],
      ];
      nearest.count += 1;
    }
    for (const cluster of clusters) {
      if (cluster.count === 0) continue;
      const [r, g, b] = cluster.sum.map((value) => Math.round(value / cluster.count));
      cluster.centre = [r ?? 0, g ?? 0, b ?? 0];
    }
  }
  const [a, b] = clusters;
  return a.count >= b.count ? [a.centre, b.centre] : [b.centre, a.centre];
}

export function cssColour([r, g, b]: Rgb): string {
  return `rgb(${r}, ${g}, ${b})`;
}
