import { useLoad } from "../../hooks/useLoad";
import { type SummaryFeature, summaryFeatures } from "../models/summary";
import { readInnerCircleSummary } from "../services/summary";

async function featuresOrNothing(artistId: string): Promise<SummaryFeature[] | null> {
  try {
    const summary = await readInnerCircleSummary(artistId);
    return summary ? summaryFeatures(summary, Date.now()) : null;
  } catch (failure) {
    console.error("❌ Inner Circle summary not read:", failure);
    return null;
  }
}

/**
 * What the artist's hub holds, from the service's summary read once, as of that read; null
 * until read, without a summary, and on failure.
 */
export function useInnerCircleFeatures(artistId: string): SummaryFeature[] | null {
  const [features] = useLoad(artistId, () => featuresOrNothing(artistId));
  return features ?? null;
}
