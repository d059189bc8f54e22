import { Link } from "react-router-dom";

import type { AlbumRecord } from "../../records/album";

/** The owner's albums, newest first; nothing when there are none. */
export function AlbumsRow({
  ownerId,
  albums,
}: {
  ownerId: string;
  albums: readonly AlbumRecord[];
}) {
  if (albums.length === 0) return null;
  return (
    <section className="artist-albums">
      <h2>Albums</h2>
      <div className="artist-album-row">
        {albums.map((album) => (
          <Link
            key={album.id}
            className="artist-album"
            to={`/album/${album.id}?uid=${encodeURIComponent(ownerId)}`}
          >
            <img className="artist-album-cover" src={album.coverURL || undefined} alt="" />
            <span>{album.albumName}</span>
          </Link>
        ))}
      </div>
    </section>
  );
}
