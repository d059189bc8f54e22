import { kPalette } from "./palette";

export type BackgroundKey = "default" | "midnight" | "emerald" | "gold";

interface Glow {
  colour: string;
  /** Horizontal centre of the glow, in per cent from the left. */
  left: number;
}

const kGlows: Record<BackgroundKey, Glow> = {
  default: { colour: "rgba(212,5,55,0.22)", left: 20 },
  midnight: { colour: "rgba(90,70,255,0.22)", left: 15 },
  emerald: { colour: "rgba(0,255,170,0.16)", left: 15 },
  gold: { colour: "rgba(255,215,0,0.16)", left: 15 },
};

/** The theme key a stored value names; a missing or unknown one is "default". */
export function backgroundKeyOf(value: unknown): BackgroundKey {
  return typeof value === "string" && Object.hasOwn(kGlows, value)
    ? (value as BackgroundKey)
    : "default";
}

/**
 * The CSS background of a theme: a soft radial glow of 1200 × 800 pixels near the top left
 * corner, fading out at 55 %, over the flat background colour.
 */
export function backgroundCss(value: unknown): string {
  const { colour, left } = kGlows[backgroundKeyOf(value)];
  return (
    `radial-gradient(1200px 800px at ${left}% 0%, ${colour}, transparent 55%), ` +
    kPalette.background
  );
}
