import { useState } from "react";

import { kCommunityLanguages } from "../../records/communityProfile";

import { genreFilterOf } from "./candidateFilter";

interface Props {
  /** Lower-case genres. */
  genres: string[];
  /** Lower-case language names. */
  languages: string[];
  onApply: (genres: string[], languages: string[]) => void;
  onClose: () => void;
}

/** Chooses the genres and languages the swipe view keeps; Cancel changes nothing. */
export function FilterModal({ genres, languages, onApply, onClose }: Props) {
  const [genreText, setGenreText] = useState(genres.join(", "));
  const [ticked, setTicked] = useState(() => new Set(languages));

  function toggle(name: string) {
    setTicked((current) => {
      const next = new Set(current);
      if (next.has(name)) next.delete(name);
      else next.add(name);
      return next;
    });
  }

  function apply() {
    const chosen = kCommunityLanguages
      .map((name) => name.toLowerCase())
      .filter((name) => ticked.has(name));
    onApply(genreFilterOf(genreText), chosen);
  }

  return (
    <div className="community-backdrop">
      <div className="community-dialog" role="dialog" aria-modal="true" aria-labelledby="filter">
        <h2 id="filter">Filter</h2>
        <label className="filter-genres">
          Genres
          <input
            type="text"
            placeholder="z.B. Pop, Rap"
            value={genreText}
            onChange={(event) => setGenreText(event.target.value)}
          />
        </label>
        <fieldset className="filter-languages">
          <legend>Languages</legend>
          {kCommunityLanguages.map((name) => (
            <label key={name}>
              <input
                type="checkbox"
                checked={ticked.has(name.toLowerCase())}
                onChange={() => toggle(name.toLowerCase())}
              />
              {name}
            </label>
          ))}
        </fieldset>
        <div className="community-dialog-buttons">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="button" onClick={apply}>
            Apply
          </button>
        </div>
      </div>
    </div>
  );
}
