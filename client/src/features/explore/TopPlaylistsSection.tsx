import type { PlaylistRecord } from "../../records/playlist";
import { PlaylistCollage } from "../playlists/PlaylistCollage";

interface TopPlaylistsSectionProps {
  playlists: readonly PlaylistRecord[];
  onOpen(playlist: PlaylistRecord): void;
}

/** The best-scored public playlists in one row that scrolls sideways. */
export function TopPlaylistsSection({ playlists, onOpen }: TopPlaylistsSectionProps) {
  return (
    <section className="explore-section" aria-label="Top Playlists">
      <h2>Top Playlists</h2>
      <ul className="top-playlists">
        {playlists.map((playlist) => (
          <li key={playlist.id}>
            <button type="button" className="top-playlist" onClick={() => onOpen(playlist)}>
              <PlaylistCollage covers={playlist.coverURLs} />
              <span className="top-playlist-name">{playlist.name}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
