import { useRef } from "react";

import { timeText } from "../../utils/timeText";
import { useFeedMedia } from "../hooks/useFeedMedia";
import { useGrantedAddress } from "../hooks/useGrantedAddress";
import type { DiaryPost } from "../models/diaryPost";
import { kDiaryReactionGlow } from "../theme/palette";

import { ReactionBar } from "./ReactionBar";

interface DiaryCardProps {
  artistId: string;
  post: DiaryPost;
}

function Caption({ text }: { text: string }) {
  return text ? <p className="ic-diary-caption">{text}</p> : null;
}

function ImageContent({ post }: { post: DiaryPost }) {
  const address = useGrantedAddress(post.mediaURL);
  return (
    <>
      <div className="ic-diary-image">{address && <img src={address} alt={post.caption} />}</div>
      <Caption text={post.caption} />
    </>
  );
}

function ProgressLine({ progress }: { progress: number }) {
  return (
    <div className="ic-diary-progress">
      <span style={{ width: `${progress * 100}%` }} />
    </div>
  );
}

function VideoContent({
  post,
  card,
}: {
  post: DiaryPost;
  card: React.RefObject<HTMLElement | null>;
}) {
  const media = useRef<HTMLVideoElement>(null);
  const address = useGrantedAddress(post.mediaURL);
  const still = useGrantedAddress(post.thumbURL ?? "");
  const { playing, progress, toggle } = useFeedMedia(post.id, media, card);
  return (
    <>
      <div className="ic-diary-video">
        <video ref={media} src={address || undefined} playsInline preload="metadata" />
        {!playing && still && <img className="ic-diary-still" src={still} alt="" />}
        <PlayButton playing={playing} large onToggle={toggle} />
        <ProgressLine progress={progress} />
      </div>
      <Caption text={post.caption} />
    </>
  );
}

/** "▶" / "❚❚" of a media card; a click plays or pauses without opening the card. */
function PlayButton({
  playing,
  large = false,
  onToggle,
}: {
  playing: boolean;
  large?: boolean;
  onToggle: () => void;
}) {
  return (
    <button
      type="button"
      className={large ? "ic-diary-play ic-diary-play-large" : "ic-diary-play"}
      aria-label={playing ? "Pause" : "Play"}
      onClick={(event) => {
        event.stopPropagation();
        onToggle();
      }}
    >
      {playing ? "❚❚" : "▶"}
    </button>
  );
}

function VoiceContent({
  post,
  card,
}: {
  post: DiaryPost;
  card: React.RefObject<HTMLElement | null>;
}) {
  const media = useRef<HTMLAudioElement>(null);
  const address = useGrantedAddress(post.mediaURL);
  const { playing, progress, toggle } = useFeedMedia(post.id, media, card);
  return (
    <>
      <div className="ic-diary-voice">
        <audio ref={media} src={address || undefined} preload="metadata" />
        <PlayButton playing={playing} onToggle={toggle} />
        <ProgressLine progress={progress} />
        <span className="ic-subdued">
          {post.duration === null ? "--:--" : timeText(post.duration)}
        </span>
      </div>
      <Caption text={post.caption} />
    </>
  );
}

/** One diary post: its date, its content by kind, and the reaction bar. */
export function DiaryCard({ artistId, post }: DiaryCardProps) {
  const card = useRef<HTMLElement>(null);
  return (
    <article ref={card} className="ic-card ic-diary-card" onClick={() => console.log(post.id)}>
      <time className="ic-subdued">{post.createdAt?.toDate().toLocaleString() ?? ""}</time>
      {post.type === "text" && <p className="ic-diary-text">{post.text || post.caption}</p>}
      {post.type === "image" && <ImageContent post={post} />}
      {post.type === "video" && <VideoContent post={post} card={card} />}
      {post.type === "voice" && <VoiceContent post={post} card={card} />}
      <ReactionBar
        artistId={artistId}
        postId={post.id}
        authorId={post.authorId}
        counts={post.reactionCounts}
        glow={kDiaryReactionGlow}
      />
    </article>
  );
}
