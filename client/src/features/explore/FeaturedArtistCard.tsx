import type { UserRecord } from "../../records/user";

interface FeaturedArtistCardProps {
  artist: UserRecord;
  onOpen(): void;
}

/** The artist of the week over their picture, darkened so the text stays readable. */
export function FeaturedArtistCard({ artist, onOpen }: FeaturedArtistCardProps) {
  return (
    <section className="featured-artist" aria-label="Artist of the Week" onClick={onOpen}>
      {artist.profileImageURL && (
        <img className="featured-artist-picture" src={artist.profileImageURL} alt="" />
      )}
      <span className="featured-artist-shade" aria-hidden="true" />
      <div className="featured-artist-text">
        <span className="featured-artist-label">Artist of the Week</span>
        <h2>{artist.name}</h2>
        <span className="featured-artist-genre">Main Genre: {artist.genre}</span>
      </div>
    </section>
  );
}
