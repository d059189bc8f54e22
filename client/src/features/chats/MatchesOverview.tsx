import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { SearchBar } from "../../components/SearchBar";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { UserRecord } from "../../records/user";
import { kMatchFilters, type MatchFilter, readMatchedUsers } from "../../services/matches";

import { fitsSearch } from "./matchSearch";
import { pictureOf } from "./pictureOf";
import "./Chats.css";

async function loadMatches(me: string, filter: MatchFilter): Promise<UserRecord[]> {
  try {
    return await readMatchedUsers(me, filter);
  } catch (error) {
    console.error("Error loading matches:", error);
    return [];
  }
}

/** The user's matches by category, searchable by name, artist name and genre. */
export default function MatchesOverview() {
  const navigate = useNavigate();
  const me = useAuth().user?.uid ?? null;
  const [filter, setFilter] = useState<MatchFilter>("All Matches");
  const [search, setSearch] = useState("");
  const [matches] = useLoad(me && `${me}/${filter}`, () => loadMatches(me ?? "", filter));
  const shown = (matches ?? []).filter((match) => fitsSearch(match, search));

  return (
    <div className="chats">
      <button type="button" className="chats-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>Matches</h1>
      <div className="chats-filters">
        {kMatchFilters.map((label) => (
          <button
            key={label}
            type="button"
            aria-pressed={label === filter}
            onClick={() => setFilter(label)}
          >
            {label}
          </button>
        ))}
      </div>
      <SearchBar
        value={search}
        onChange={setSearch}
        placeholder="Search Matches"
        className="chats-search"
      />
      {matches !== undefined && shown.length === 0 && (
        <p className="chats-empty">No Matches found.</p>
      )}
      <ul className="chats-list">
        {shown.map((match) => (
          <li key={match.uid}>
            <button
              type="button"
              className="chats-match"
              onClick={() => navigate(`/communities/chat/${match.uid}`)}
            >
              <img src={pictureOf(match)} alt="" />
              <span>{match.name}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
