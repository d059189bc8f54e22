import { kGenres } from "../../records/genres";

/** One tile per genre of the catalogue, in the catalogue's order. */
export function GenresGrid({ onOpen }: { onOpen(genre: string): void }) {
  return (
    <section className="explore-section" aria-label="Genres">
      <h2>Genres</h2>
      <div className="genres-grid">
        {kGenres.map((genre) => (
          <button key={genre} type="button" className="genre-tile" onClick={() => onOpen(genre)}>
            {genre}
          </button>
        ))}
      </div>
    </section>
  );
}
