import { useNavigate } from "react-router-dom";

import { TrashIcon } from "../../components/icons";
import type { AlbumRecord } from "../../records/album";

const kDefaultCover = "/default-cover.jpg";

interface ProfileAlbumsProps {
  uid: string;
  albums: AlbumRecord[];
  onDelete: (album: AlbumRecord) => void;
}

/** One tile per album, opening the album page; shown only when there is an album. */
export function ProfileAlbums({ uid, albums, onDelete }: ProfileAlbumsProps) {
  const navigate = useNavigate();
  if (albums.length === 0) return null;

  return (
    <section className="profile-section">
      <h2>Albums</h2>
      <ul className="profile-albums">
        {albums.map((album) => (
          <li
            key={album.id}
            className="profile-album"
            onClick={() => navigate(`/album/${album.id}?uid=${uid}`)}
          >
            <img className="profile-album-cover" src={album.coverURL || kDefaultCover} alt="" />
            <span>{album.albumName}</span>
            <button
              type="button"
              className="profile-icon-button"
              aria-label={`Delete ${album.albumName}`}
              onClick={(event) => {
                event.stopPropagation();
                onDelete(album);
              }}
            >
              <TrashIcon />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
