import { useNavigate } from "react-router-dom";

import { useGrantedAddress } from "../hooks/useGrantedAddress";
import { useLiveValue } from "../hooks/useLiveValue";
import { type DiaryPost, mediaPostsOf, pictureOf } from "../models/diaryPost";
import { kSpotlightPosts, listenToPosts } from "../services/diaries";

import "./Diary.css";

export interface DiarySpotlightProps {
  artistId: string;
  artistName: string;
}

/** The hub's diary card: the latest pictures and videos, how many there are, and the way in. */
export default function DiarySpotlight({ artistId, artistName }: DiarySpotlightProps) {
  const navigate = useNavigate();
  const latest = useLiveValue<DiaryPost[]>(
    artistId,
    [],
    "❌ Studio diary spotlight failed:",
    (onValue, onError) => listenToPosts(artistId, onValue, onError, kSpotlightPosts),
  );
  const media = mediaPostsOf(latest);
  const [first, second] = media;
  const insetPost = second ?? first;
  const background = useGrantedAddress((first && pictureOf(first)) ?? "");
  const inset = useGrantedAddress((insetPost && pictureOf(insetPost)) ?? "");

  return (
    <button
      type="button"
      className="ic-spotlight"
      style={background ? { backgroundImage: `url(${JSON.stringify(background)})` } : undefined}
      onClick={() => navigate(`/inner-circle/${artistId}/diary`)}
    >
      <h3 className="ic-spotlight-title">{artistName.toUpperCase()}’S DIARY</h3>
      <span className="ic-spotlight-line">
        {media.length > 0 ? `${media.length} entries · in progress` : "No entries yet"}
      </span>
      {inset && <img className="ic-spotlight-inset" src={inset} alt="" />}
    </button>
  );
}
