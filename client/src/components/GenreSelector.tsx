import type { CSSProperties } from "react";

interface GenreSelectorProps {
  genres: readonly string[];
  selected: string;
  onSelect(genre: string): void;
}

const kRow: CSSProperties = { display: "flex", flexWrap: "wrap", gap: "8px" };

function buttonStyle(isSelected: boolean): CSSProperties {
  return {
    padding: "6px 14px",
    borderRadius: "16px",
    border: "1px solid #000000",
    cursor: "pointer",
    background: isSelected ? "#000000" : "#ffffff",
    color: isSelected ? "#ffffff" : "#000000",
  };
}

/** A wrapping row of genre buttons in the given order; the selected one is drawn inverted. */
export function GenreSelector({ genres, selected, onSelect }: GenreSelectorProps) {
  return (
    <div className="genre-selector" style={kRow}>
      {genres.map((genre) => (
        <button
          key={genre}
          type="button"
          style={buttonStyle(genre === selected)}
          aria-pressed={genre === selected}
          onClick={() => onSelect(genre)}
        >
          {genre}
        </button>
      ))}
    </div>
  );
}
