import { collection, doc, getDoc, getDocs } from "@lyravine/sdk";

import { db } from "../backend";
import {
  type ArtistChartEntry,
  artistChartEntryOf,
  chartEntriesOf,
  type ChartEntry,
  rankingOf,
  type WeekChart,
} from "../records/chart";
import { textField } from "../records/fieldReaders";

/** The week key of the newest published charts; null while none are published. */
export async function readLatestWeek(): Promise<string | null> {
  const data = (await getDoc(doc(db, "charts", "weekly", "meta", "info"))).data();
  if (!data) return null;
  return textField(data["latestWeek"]) || null;
}

/** Every chart document of the week: its id (the chart type) and its valid entries. */
export async function readWeekCharts(week: string): Promise<WeekChart[]> {
  const snapshot = await getDocs(collection(db, "charts", "weekly", week));
  return snapshot.docs.map((entry) => ({
    type: entry.id,
    ranking: chartEntriesOf(rankingOf(entry.data() ?? {})),
  }));
}

/** The stored ranking of one chart, unvalidated; null when the chart does not exist. */
export async function readStoredRanking(week: string, type: string): Promise<unknown[] | null> {
  const data = (await getDoc(doc(db, "charts", "weekly", week, type))).data();
  return data ? rankingOf(data) : null;
}

/** The chart's entries in stored order, malformed ones skipped; null when it does not exist. */
export async function readChart(week: string, type: string): Promise<ChartEntry[] | null> {
  const ranking = await readStoredRanking(week, type);
  if (ranking === null) return null;
  return chartEntriesOf(ranking);
}

/** A genre's artist chart in stored order, entries without an artist skipped. */
export async function readArtistChart(
  week: string,
  chartId: string,
): Promise<ArtistChartEntry[] | null> {
  const data = (await getDoc(doc(db, "artistCharts", "weekly", week, chartId))).data();
  if (!data) return null;
  return rankingOf(data)
    .map(artistChartEntryOf)
    .filter((entry) => entry !== null);
}
