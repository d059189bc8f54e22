import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { UserRecord } from "../../records/user";
import { readUser } from "../../services/users";
import { DiaryCard } from "../components/DiaryCard";
import { OnePlaying, PlayingContext } from "../hooks/onePlaying";
import { useLiveValue } from "../hooks/useLiveValue";
import type { DiaryPost } from "../models/diaryPost";
import { listenToPosts } from "../services/diaries";

import "../components/InnerCircle.css";
import "../components/Diary.css";

async function loadArtist(artistId: string): Promise<UserRecord | null> {
  try {
    return await readUser(artistId);
  } catch (failure) {
    console.error("❌ Studio diary artist not read:", failure);
    return null;
  }
}

/** The artist's studio diary: every post, newest first, live; one media plays at a time. */
export default function StudioDiaryFeedPage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [artist] = useLoad(artistId, () => loadArtist(artistId));
  const [onePlaying] = useState(() => new OnePlaying());
  const posts = useLiveValue<DiaryPost[]>(
    artistId,
    [],
    "❌ Studio diary listener failed:",
    (onValue, onError) => listenToPosts(artistId, onValue, onError),
  );

  // A diary whose artist has no record stays here, as does one whose record could not be read.
  if (!artist) return <p className="ic-page ic-content">Loading...</p>;

  return (
    <div className="ic-page">
      <header className="ic-diary-bar">
        <button type="button" aria-label="Back" onClick={() => navigate(-1)}>
          ←
        </button>
        <h1>{artist.name}&apos;s Studio Diaries</h1>
        {uid === artistId && (
          <button
            type="button"
            aria-label="Add Studio Diary"
            onClick={() => navigate(`/inner-circle/${artistId}/diary/upload`)}
          >
            ＋
          </button>
        )}
      </header>
      <PlayingContext value={onePlaying}>
        <div className="ic-content ic-diary-feed">
          {posts.map((post) => (
            <DiaryCard key={post.id} artistId={artistId} post={post} />
          ))}
        </div>
      </PlayingContext>
    </div>
  );
}
