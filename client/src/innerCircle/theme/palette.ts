/** The colours every Inner Circle view shares. */
export const kPalette = {
  background: "#0b0b0f",
  card: "#14141a",
  smallCard: "#28282e",
  subduedText: "rgba(255, 255, 255, 0.72)",
  divider: "rgba(255, 255, 255, 0.08)",
} as const;

/** The hub's accent when its configuration names none. */
export const kDefaultAccent = "#D40537";

/** The glow behind the diary feed's reactions, whatever the hub's accent. */
export const kDiaryReactionGlow = "#8B5CF6";
