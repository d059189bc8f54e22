import type { CommunityProfile } from "../../records/communityProfile";

/** The filters of one visit: lower-case genres and lower-case language names. */
export interface CandidateFilters {
  genres: string[];
  languages: string[];
}

export const kNoFilters: CandidateFilters = { genres: [], languages: [] };

/** The dialog's genre text as a filter: split at commas, trimmed, lower-cased, no empties. */
export function genreFilterOf(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim().toLowerCase())
    .filter((piece) => piece !== "");
}

function normalised(value: string): string {
  return value.trim().toLowerCase();
}

/**
 * Keeps the candidates that pass every set filter: a genre passes when one of the candidate's
 * genres is one of the filter's as a whole (not a part of it); a language when one of theirs
 * is one of the filter's, whatever the case. A candidate without the field fails that filter.
 */
export function filterCandidates(
  candidates: readonly CommunityProfile[],
  filters: CandidateFilters,
): CommunityProfile[] {
  return candidates.filter((candidate) => {
    if (filters.genres.length > 0) {
      const genres = (candidate.genres ?? []).map(normalised);
      if (!genres.some((genre) => filters.genres.includes(genre))) return false;
    }
    if (filters.languages.length > 0) {
      const languages = (candidate.languages ?? []).map((name) => name.toLowerCase());
      if (!languages.some((name) => filters.languages.includes(name))) return false;
    }
    return true;
  });
}
