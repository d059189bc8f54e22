import { kGenres } from "../../records/genres";

import { NearbyConcertsSection } from "./NearbyConcertsSection";
import { kMaxRadiusKm, kMinRadiusKm, type NearbyConcertsState } from "./useNearbyConcerts";
import "./Concerts.css";

interface Props {
  /** The state from `useNearbyConcerts`, held by the view that shows the section. */
  concerts: NearbyConcertsState;
}

/** "Concerts near you": genre chips, the sort buttons, the radius slider and the cards. */
export function ConcertsNearYou({ concerts: state }: Props) {
  return (
    <section className="concerts-near-you" aria-labelledby="concerts-near-you-title">
      <h2 id="concerts-near-you-title">Concerts near you</h2>
      <p>Filter by genre</p>
      <div className="concert-genres">
        {kGenres.map((genre) => {
          const selected = state.genres.includes(genre);
          return (
            <button
              key={genre}
              type="button"
              className={selected ? "concert-chip concert-chip-on" : "concert-chip"}
              aria-pressed={selected}
              onClick={() => state.toggleGenre(genre)}
            >
              {genre}
            </button>
          );
        })}
      </div>
      <div className="concert-sort">
        <button
          type="button"
          aria-pressed={state.sort === "distance"}
          onClick={() => state.setSort("distance")}
        >
          Nearby
        </button>
        <button
          type="button"
          aria-pressed={state.sort === "date"}
          onClick={() => state.setSort("date")}
        >
          Soon
        </button>
      </div>
      <label className="concert-radius">
        Radius: {state.radiusKm} km
        <input
          type="range"
          min={kMinRadiusKm}
          max={kMaxRadiusKm}
          step={1}
          value={state.radiusKm}
          onChange={(event) => state.setRadiusKm(Number(event.target.value))}
        />
      </label>
      <NearbyConcertsSection concerts={state.concerts} />
    </section>
  );
}
