import { kGenres } from "../../records/genres";

interface GenreChipsProps {
  selected: readonly string[];
  onToggle(genre: string): void;
}

/** The genre chips in the catalogue's order; any number may be selected. */
export function GenreChips({ selected, onToggle }: GenreChipsProps) {
  return (
    <div className="party-genres" role="group" aria-label="Genres">
      {kGenres.map((genre) => {
        const isSelected = selected.includes(genre);
        return (
          <button
            key={genre}
            type="button"
            aria-pressed={isSelected}
            className={isSelected ? "party-genre party-genre-selected" : "party-genre"}
            onClick={() => onToggle(genre)}
          >
            {genre}
          </button>
        );
      })}
    </div>
  );
}
