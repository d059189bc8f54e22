import { useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";

import { askUser, reportFailure, showNotice } from "../../components/alerts";
import { SearchBar } from "../../components/SearchBar";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { type Beat, searchBeats } from "../../records/beat";
import type { UserRecord } from "../../records/user";
import { deleteBeat, setBeatLiked } from "../../services/beats";
import { readUser } from "../../services/users";

import BeatCard from "./BeatCard";
import { kBeatCategories, kMyBeats, loadBeatCategory } from "./beatCategories";
import { requestBeat } from "./beatRequest";
import { useBeatsPlayer } from "./useBeatsPlayer";
import "./Beats.css";

const kNoBeats: readonly Beat[] = [];

/** The signed-in user's record, which decides how "Send Request" goes on. */
async function readSender(uid: string): Promise<UserRecord | null> {
  try {
    return await readUser(uid);
  } catch (error) {
    console.error("❌ User record error:", error);
    return null;
  }
}

function deleteQuestion(beat: Beat): string {
  return `Möchtest du den Beat "${beat.title}" wirklich löschen?`;
}

/** The marketplace: categories, search, the beat cards and their player. */
export default function BeatsOverview() {
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [category, setCategory] = useState(kMyBeats);
  const [search, setSearch] = useState("");
  const [loaded, changeLoaded] = useLoad(uid === null ? null : `${uid}/${category}`, () =>
    loadBeatCategory(category, uid ?? ""),
  );
  const beats = loaded ?? kNoBeats;
  const [sender, setSender] = useState<UserRecord | null>(null);
  useLoad(uid, () => readSender(uid ?? ""), setSender);
  const player = useBeatsPlayer(beats);
  const shown = useMemo(() => searchBeats(beats, search), [beats, search]);
  const currentId = player.current === null ? null : (beats[player.current]?.id ?? null);

  if (uid === null) return null;

  function replaceBeat(id: string, change: (beat: Beat) => Beat) {
    changeLoaded((list) => list.map((beat) => (beat.id === id ? change(beat) : beat)));
  }

  function toggleLike(beat: Beat) {
    if (uid === null) return;
    const liked = !beat.likes.includes(uid);
    setBeatLiked(uid, beat, liked).then(
      () =>
        replaceBeat(beat.id, (shownBeat) => ({
          ...shownBeat,
          likes: liked
            ? [...shownBeat.likes.filter((id) => id !== uid), uid]
            : shownBeat.likes.filter((id) => id !== uid),
        })),
      (error: unknown) => console.error("❌ Like error:", error),
    );
  }

  function request(beat: Beat) {
    if (sender === null) {
      console.error("❌ Beat request error:", new Error("the user record is not loaded"));
      return;
    }
    requestBeat(sender, beat, setSender);
  }

  function remove(beat: Beat) {
    if (!askUser(deleteQuestion(beat))) return;
    deleteBeat(beat).then(
      () => {
        changeLoaded((list) => list.filter((entry) => entry.id !== beat.id));
        showNotice("✅ Erfolgreich gelöscht.");
      },
      (error: unknown) =>
        reportFailure("❌ Beim Löschen ist ein Fehler aufgetreten.", {
          prefix: "❌ Beat deletion error:",
          cause: error,
        }),
    );
  }

  function positionOf(beat: Beat): number {
    return beats.findIndex((entry) => entry.id === beat.id);
  }

  return (
    <div className="beats-overview">
      <button type="button" className="beats-back" onClick={() => void navigate(-1)}>
        Back
      </button>
      <h1>Beats</h1>
      <button type="button" className="beats-add" onClick={() => void navigate("/upload-beat")}>
        Add Beat
      </button>
      <div className="beats-categories" role="group" aria-label="Categories">
        {kBeatCategories.map((name) => (
          <button
            key={name}
            type="button"
            aria-pressed={name === category}
            className={name === category ? "beats-category beats-category-on" : "beats-category"}
            onClick={() => setCategory(name)}
          >
            {name}
          </button>
        ))}
      </div>
      <SearchBar value={search} onChange={setSearch} placeholder="Search beats..." />
      {loaded !== undefined && shown.length === 0 && <p className="beats-empty">No Beats.</p>}
      <div className="beats-list">
        {shown.map((beat) => (
          <BeatCard
            key={beat.id}
            beat={beat}
            uid={uid}
            isCurrent={beat.id === currentId}
            isPlaying={player.isPlaying}
            progress={player.progress}
            onToggleLike={() => toggleLike(beat)}
            onRequest={() => request(beat)}
            onShowRequests={() =>
              void navigate(`/beat/${beat.id}/requests`, {
                state: { beat: { ...beat, date_added: null } },
              })
            }
            onDelete={() => remove(beat)}
            onPlayPause={() => player.toggle(positionOf(beat))}
            onNext={player.next}
            onPrevious={player.previous}
          />
        ))}
      </div>
    </div>
  );
}
