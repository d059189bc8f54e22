import { useCallback, useRef, useState } from "react";

import type { PlaylistRecord } from "../../records/playlist";
import type { SongItem } from "../../records/song";
import type { UserRecord } from "../../records/user";
import { searchArtists, searchPlaylists, searchSongs } from "../../services/explore";

import { searchKeyOf } from "./searchKey";

export interface SearchResults {
  artists: UserRecord[];
  playlists: PlaylistRecord[];
  songs: SongItem[];
}

const kNoResults: SearchResults = { artists: [], playlists: [], songs: [] };

/**
 * The explore search: `search` starts the three lookups of a text at once, without delay. Only
 * the newest text's answers are shown; a failed lookup leaves its list as it was.
 */
export function useExploreSearch(): [SearchResults, (text: string) => void] {
  const [results, setResults] = useState<SearchResults>(kNoResults);
  const latest = useRef(0);

  const search = useCallback((text: string) => {
    const number = ++latest.current;
    const key = searchKeyOf(text);
    if (key === null) {
      setResults(kNoResults);
      return;
    }
    const show = <K extends keyof SearchResults>(list: K, lookup: Promise<SearchResults[K]>) => {
      lookup.then(
        (found) => {
          if (number === latest.current) setResults((shown) => ({ ...shown, [list]: found }));
        },
        (error: unknown) => console.error(`Explore search of ${list} failed:`, error),
      );
    };
    show("artists", searchArtists(key));
    show("playlists", searchPlaylists(key));
    show("songs", searchSongs(key));
  }, []);

  return [results, search];
}
