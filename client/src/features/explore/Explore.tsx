import { useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";

import { SearchBar } from "../../components/SearchBar";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { PlaylistRecord } from "../../records/playlist";
import type { UserRecord } from "../../records/user";
import { readFeaturedArtist, readTopPlaylists } from "../../services/explore";
import { navigateToArtist } from "../../utils/navigateToArtist";
import ChartsSection from "../charts/ChartsSection";
import { ConcertsNearYou } from "../concerts/ConcertsNearYou";
import { useNearbyConcerts } from "../concerts/useNearbyConcerts";

import { FeaturedArtistCard } from "./FeaturedArtistCard";
import { GenresGrid } from "./GenresGrid";
import { SearchResultSections } from "./SearchResultSections";
import { TopPlaylistsSection } from "./TopPlaylistsSection";
import { useExploreSearch } from "./useExploreSearch";
import "./Explore.css";

async function loadFeaturedArtist(): Promise<UserRecord | null> {
  try {
    return await readFeaturedArtist();
  } catch (error) {
    console.error("Featured artist could not be read:", error);
    return null;
  }
}

async function loadTopPlaylists(): Promise<PlaylistRecord[]> {
  try {
    return await readTopPlaylists();
  } catch (error) {
    console.error("Top playlists could not be read:", error);
    return [];
  }
}

/** The catalogue's front page and its search, open to signed-out visitors too. */
export default function Explore() {
  const navigate = useNavigate();
  const { user } = useAuth();
  const [searchParams] = useSearchParams();
  const asked = searchParams.get("search") ?? "";
  const [text, setText] = useState(asked);
  const [results, search] = useExploreSearch();
  // Asked for once here, so the position and the filters outlive a search.
  const concerts = useNearbyConcerts();
  const [featured] = useLoad("featured", loadFeaturedArtist);
  const [topPlaylists] = useLoad("top-playlists", loadTopPlaylists);

  // Opened with ?search=…, the view searches for that text at once (and again when it changes).
  const [searchedAsked, setSearchedAsked] = useState(asked);
  if (searchedAsked !== asked) {
    setSearchedAsked(asked);
    setText(asked);
  }
  // Effects run after the first paint, so the empty field of an ordinary entry must not
  // search: text typed before then would lose its answers to that empty search.
  const searchedAskedText = useRef(false);
  useEffect(() => {
    if (asked === "" && !searchedAskedText.current) return;
    searchedAskedText.current = true;
    search(asked);
  }, [asked, search]);

  const change = (next: string) => {
    setText(next);
    search(next);
  };

  const openPlaylist = (playlist: PlaylistRecord) => navigate(`/playlist/${playlist.id}`);

  return (
    <div className="explore">
      <h1>Explore</h1>
      <p className="explore-subtitle">Discover new music & artists</p>
      <SearchBar
        className="explore-search"
        value={text}
        placeholder="Search songs, artists or playlists"
        onChange={change}
      />
      {text === "" ? (
        <>
          {featured && (
            <FeaturedArtistCard
              artist={featured}
              onOpen={() => navigate(`/user/${featured.uid}`)}
            />
          )}
          <GenresGrid onOpen={(genre) => navigate(`/genre/${genre}`)} />
          <TopPlaylistsSection playlists={topPlaylists ?? []} onOpen={openPlaylist} />
          <ChartsSection />
          <ConcertsNearYou concerts={concerts} />
        </>
      ) : (
        <SearchResultSections
          results={results}
          onOpenArtist={(artist) => navigateToArtist(navigate, artist.uid, user?.uid ?? null)}
          onOpenPlaylist={openPlaylist}
          onOpenSong={(song) => navigate(`/song/${song.id}`)}
        />
      )}
    </div>
  );
}
