import { Timestamp } from "@lyravine/sdk";

/** A vote of an artist's hub as views show it: `users/{artistId}/premiumVotes/{voteId}`. */
export interface Vote {
  id: string;
  question: string;
  options: string[];
  createdAt: Timestamp;
  isActive: boolean;
  totalVotes: number;
  /** Fans per answer index; an index without an entry has none. */
  counts: Record<number, number>;
  createdBy: string;
}

/** The displayed tally of a vote: what a choice changes. */
export interface Tally {
  totalVotes: number;
  counts: Record<number, number>;
}

function finiteNumber(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Counts keyed by answer index: non-numeric keys are dropped, non-numeric values read 0. */
export function countsOf(value: unknown): Record<number, number> {
  const counts: Record<number, number> = {};
  if (typeof value !== "object" || value === null || Array.isArray(value)) return counts;
  for (const [key, count] of Object.entries(value)) {
    if (!/^\d+$/.test(key)) continue;
    counts[Number(key)] = finiteNumber(count);
  }
  return counts;
}

/**
 * A stored vote for display; null for a record without a question, an answer list or a
 * creation time, which views ignore.
 */
export function voteOf(id: string, data: Record<string, unknown>): Vote | null {
  const { question, options, createdAt } = data;
  if (typeof question !== "string" || !Array.isArray(options)) return null;
  if (!(createdAt instanceof Timestamp)) return null;
  return {
    id,
    question,
    options: options.map((option) => (typeof option === "string" ? option : String(option))),
    createdAt,
    isActive: data["isActive"] === true,
    totalVotes: finiteNumber(data["totalVotes"]),
    counts: countsOf(data["counts"]),
    createdBy: typeof data["createdBy"] === "string" ? data["createdBy"] : "",
  };
}

/** An answer's share of the votes in per cent; 0 while nobody voted. */
export function shareOf(count: number, totalVotes: number): number {
  return totalVotes > 0 ? (count / totalVotes) * 100 : 0;
}

/**
 * The tally after a fan's choice: a first choice (no `previous`) adds one to the answer and to
 * the total, a change moves one from the old answer to the new, the same answer changes nothing.
 * The store and the screen both count by this rule.
 */
export function tallyAfterChoice(tally: Tally, previous: number | null, chosen: number): Tally {
  if (previous === chosen) return tally;
  const counts = { ...tally.counts, [chosen]: (tally.counts[chosen] ?? 0) + 1 };
  if (previous === null) return { totalVotes: tally.totalVotes + 1, counts };
  counts[previous] = (counts[previous] ?? 0) - 1;
  return { totalVotes: tally.totalVotes, counts };
}

/** The answers a new vote keeps: trimmed, blank ones dropped. */
export function answersOf(fields: string[]): string[] {
  return fields.map((field) => field.trim()).filter((field) => field.length > 0);
}

export const kMinAnswers = 2;
export const kMaxAnswers = 6;
const kMinQuestionLength = 3;

/** Whether a vote may be published: a question of 3 characters or more and two or more answers. */
export function isPublishable(question: string, fields: string[]): boolean {
  return question.trim().length >= kMinQuestionLength && answersOf(fields).length >= kMinAnswers;
}
