import { flagField, stampField } from "../../records/fieldReaders";

/**
 * `innerCircleSummaries/{artistId}`, kept by the service: what the artist's hub holds, for the
 * profile card, which may not read the hub itself.
 */
export interface InnerCircleSummary {
  hasDrops: boolean;
  hasDiary: boolean;
  hasExclusiveSongs: boolean;
  /** The early-access window, ms; null when there is none. */
  earlyAccessOpensAt: number | null;
  earlyAccessClosesAt: number | null;
}

export function summaryOf(data: Record<string, unknown>): InnerCircleSummary {
  return {
    hasDrops: flagField(data["hasDrops"]),
    hasDiary: flagField(data["hasDiary"]),
    hasExclusiveSongs: flagField(data["hasExclusiveSongs"]),
    earlyAccessOpensAt: stampField(data["earlyAccessOpensAt"])?.toMillis() ?? null,
    earlyAccessClosesAt: stampField(data["earlyAccessClosesAt"])?.toMillis() ?? null,
  };
}

/** One of the profile card's feature lines. */
export interface SummaryFeature {
  feature: string;
  held: boolean;
}

/** The card's four features in order, each with whether the hub holds it at `now` (ms). */
export function summaryFeatures(summary: InnerCircleSummary, now: number): SummaryFeature[] {
  const opens = summary.earlyAccessOpensAt;
  const closes = summary.earlyAccessClosesAt;
  const earlyRelease = opens !== null && closes !== null && opens <= now && now < closes;
  return [
    { feature: "Early Releases", held: earlyRelease },
    { feature: "Premium Drops", held: summary.hasDrops },
    { feature: "Studio Diaries", held: summary.hasDiary },
    { feature: "Exclusive Songs", held: summary.hasExclusiveSongs },
  ];
}
