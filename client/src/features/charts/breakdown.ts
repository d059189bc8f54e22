import type { ChartEntry } from "../../records/chart";

const kCount = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

function counted(value: number, one: string, many: string): string {
  return `${kCount.format(value)} ${value === 1 ? one : many}`;
}

/**
 * Why a song ranks, in one line: its four counts of the week and, on the trending chart, the
 * score of the week before, which trending compares against.
 */
export function breakdownLine(entry: ChartEntry, type: string): string {
  const parts = [
    counted(entry.streams, "stream", "streams"),
    counted(entry.saves, "save", "saves"),
    counted(entry.playlistAdds, "playlist add", "playlist adds"),
    counted(entry.shares, "share", "shares"),
  ];
  if (type.toUpperCase() === "TRENDING" && entry.previousScore !== undefined) {
    parts.push(`last week ${kCount.format(entry.previousScore)}`);
  }
  return parts.join(" · ");
}
