import type { PlaylistRecord } from "../../records/playlist";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import { PlaylistCollage } from "../playlists/PlaylistCollage";

import type { SearchResults } from "./useExploreSearch";

interface SearchResultSectionsProps {
  results: SearchResults;
  onOpenArtist(artist: UserRecord): void;
  onOpenPlaylist(playlist: PlaylistRecord): void;
  onOpenSong(song: SongItem): void;
}

/** Artists, playlists and songs found, each section only when it found something. */
export function SearchResultSections({
  results,
  onOpenArtist,
  onOpenPlaylist,
  onOpenSong,
}: SearchResultSectionsProps) {
  const { artists, playlists, songs } = results;
  return (
    <>
      {artists.length > 0 && (
        <section className="explore-section" aria-label="Artists">
          <h2>Artists</h2>
          <ul className="explore-results">
            {artists.map((artist) => (
              <li key={artist.uid} className="explore-result" onClick={() => onOpenArtist(artist)}>
                <img
                  className="explore-result-avatar"
                  src={artist.profileImageURL || undefined}
                  alt=""
                />
                <div className="explore-result-text">
                  <strong>{artist.name}</strong>
                  <span>Artist · {artist.genre}</span>
                </div>
              </li>
            ))}
          </ul>
        </section>
      )}
      {playlists.length > 0 && (
        <section className="explore-section" aria-label="Playlists">
          <h2>Playlists</h2>
          <ul className="explore-results">
            {playlists.map((playlist) => (
              <li
                key={playlist.id}
                className="explore-result"
                onClick={() => onOpenPlaylist(playlist)}
              >
                <PlaylistCollage covers={playlist.coverURLs} />
                <div className="explore-result-text">
                  <strong>{playlist.name}</strong>
                  <span>Playlist</span>
                </div>
              </li>
            ))}
          </ul>
        </section>
      )}
      {songs.length > 0 && (
        <section className="explore-section" aria-label="Songs">
          <h2>Songs</h2>
          <ul className="explore-results">
            {songs.map((song) => (
              <li key={song.id} className="explore-result" onClick={() => onOpenSong(song)}>
                <img className="explore-result-cover" src={song.coverURL || undefined} alt="" />
                <div className="explore-result-text">
                  <strong>{song.title}</strong>
                  <span>{song.artist}</span>
                </div>
                <span className="explore-result-mark" aria-hidden="true">
                  ▶︎
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}
    </>
  );
}
