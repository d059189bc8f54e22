import { useMemo, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import {
  type CommunityProfile,
  infoOpensArtistProfile,
  isCommunityCategory,
} from "../../records/communityProfile";
import {
  readCandidates,
  readOwnProfile,
  recordSwipe,
  removeOwnProfile,
} from "../../services/community";
import type { CreditsState } from "../credits/CreditsPage";

import { type CandidateFilters, filterCandidates, kNoFilters } from "./candidateFilter";
import { FilterModal } from "./FilterModal";
import { SwipeUserCard } from "./SwipeUserCard";
import "./Community.css";

/** What a visit loads once: whether the own profile exists and the candidates. */
interface Visit {
  hasProfile: boolean;
  candidates: CommunityProfile[];
}

async function loadVisit(category: string, uid: string): Promise<Visit | null> {
  try {
    const [own, candidates] = await Promise.all([
      readOwnProfile(category, uid),
      readCandidates(category, uid),
    ]);
    return { hasProfile: own !== null, candidates };
  } catch (error) {
    console.error("❌ Error loading community profiles:", error);
    return null;
  }
}

interface VisitProps {
  category: string;
  uid: string;
}

/** One visit of a category: its candidates, filters and position live only this long. */
function SwipeVisit({ category, uid }: VisitProps) {
  const navigate = useNavigate();
  const [visit, changeVisit] = useLoad(`${uid}/${category}`, () => loadVisit(category, uid));
  const [filters, setFilters] = useState<CandidateFilters>(kNoFilters);
  const [position, setPosition] = useState(0);
  const [applied, setApplied] = useState(0);
  const [filterOpen, setFilterOpen] = useState(false);
  const candidates = visit?.candidates;
  const shown = useMemo(() => filterCandidates(candidates ?? [], filters), [candidates, filters]);
  const current = shown[position];

  async function swipe(candidate: CommunityProfile, liked: boolean) {
    let matched: boolean;
    try {
      matched = await recordSwipe({ category, me: uid, other: candidate.uid, liked });
    } catch (error) {
      console.error("❌ Swipe failed:", error);
      throw error;
    }
    if (matched) showNotice(`🎉 It's a match with ${candidate.name}!`);
    setPosition((at) => at + 1);
  }

  async function toggleProfile() {
    try {
      if ((await readOwnProfile(category, uid)) === null) {
        navigate(`/communities/create/${category}`);
        return;
      }
      await removeOwnProfile(category, uid);
      showNotice("Profil wurde entfernt.");
      changeVisit((loaded) => loaded && { ...loaded, hasProfile: false });
    } catch (error) {
      console.error("❌ Error changing the community profile:", error);
    }
  }

  function openInfo(profile: CommunityProfile) {
    if (infoOpensArtistProfile(category)) {
      navigate(`/user/${profile.uid}`);
      return;
    }
    const state: CreditsState = { user: profile.data };
    navigate("/credits", { state });
  }

  function apply(genres: string[], languages: string[]) {
    setFilters({ genres, languages });
    setPosition(0);
    setApplied((count) => count + 1);
    setFilterOpen(false);
  }

  if (visit === undefined) return null;
  return (
    <>
      <div className="swipe-bar">
        {visit !== null && (
          <button type="button" onClick={() => void toggleProfile()}>
            {visit.hasProfile ? "Remove Profile" : "Add Profile"}
          </button>
        )}
        <button type="button" onClick={() => setFilterOpen(true)}>
          🎛 Filter
        </button>
      </div>
      {current === undefined ? (
        <div className="swipe-empty">No more users</div>
      ) : (
        <SwipeUserCard
          key={`${applied}-${position}`}
          profile={current}
          onSwipe={(liked) => swipe(current, liked)}
          onInfo={openInfo}
        />
      )}
      {filterOpen && (
        <FilterModal
          genres={filters.genres}
          languages={filters.languages}
          onApply={apply}
          onClose={() => setFilterOpen(false)}
        />
      )}
    </>
  );
}

/** Swiping through the other profiles of a category. */
export default function SwipeUserPage() {
  const { category = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const heading = category.charAt(0).toUpperCase() + category.slice(1);

  return (
    <div className="community swipe-page">
      <button type="button" className="community-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{heading}</h1>
      {!isCommunityCategory(category) ? (
        <div className="swipe-empty">No more users</div>
      ) : (
        uid !== null && <SwipeVisit key={`${uid}/${category}`} category={category} uid={uid} />
      )}
    </div>
  );
}
