import { useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { PauseIcon, PlayIcon } from "../../components/icons";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { kPreviewLimitSeconds, mustStop } from "../../player/previewLimit";
import type { SongItem } from "../../records/song";
import { fullSongAddress } from "../../services/songAudio";
import { readSong } from "../../services/songs";
import { isFanOf } from "../../services/support";
import { timeText } from "../../utils/timeText";

import "./Song.css";

interface Loaded {
  song: SongItem;
  isFan: boolean;
  /** What the page's audio element plays. */
  audioURL: string;
}

/**
 * A supporter plays the full song through the address the service grants them; anyone else
 * gets the preview, since the service opens the full song to its listeners only (a song without
 * a preview keeps its stored address, which the service then refuses).
 */
async function loadSong(songId: string, uid: string | null): Promise<Loaded | null> {
  const song = await readSong(songId);
  if (!song) {
    console.log("❌ Song nicht gefunden.");
    return null;
  }
  const isFan = uid !== null && song.artistID !== "" && (await isFanOf(uid, song.artistID));
  const audioURL = isFan ? await fullSongAddress(song.songURL) : song.previewURL || song.songURL;
  return { song, isFan, audioURL };
}

/** The song page: reads the song and the listener's fan status, then shows its player. */
export default function Song() {
  const { songId = "" } = useParams();
  const { user } = useAuth();
  const uid = user?.uid ?? null;
  const [loaded] = useLoad(`${songId}/${uid ?? ""}`, () =>
    loadSong(songId, uid).catch((error: unknown) => {
      console.error("🔥 Fehler beim Laden des Songs:", error);
      return null;
    }),
  );

  if (!loaded) return <p className="song-page">Loading Song...</p>;
  return <SongView key={songId} {...loaded} />;
}

/**
 * One song with a player of its own, apart from the page's player: neither stops the other and
 * nothing is reported. A listener who does not support the artist hears 20 seconds.
 */
function SongView({ song, isFan, audioURL }: Loaded) {
  const navigate = useNavigate();
  const audio = useRef<HTMLAudioElement>(null);
  const [isPlaying, setIsPlaying] = useState(false);
  const [position, setPosition] = useState(0);
  const [duration, setDuration] = useState(0);

  const visibleDuration = isFan ? duration : kPreviewLimitSeconds;
  const progress = visibleDuration > 0 ? Math.min(100, (position / visibleDuration) * 100) : 0;

  const onTimeUpdate = () => {
    const element = audio.current;
    if (!element) return;
    if (mustStop(element.currentTime, isFan)) {
      element.pause();
      element.currentTime = kPreviewLimitSeconds;
      setIsPlaying(false);
    }
    setPosition(element.currentTime);
  };

  const toggle = () => {
    const element = audio.current;
    if (!element) return;
    if (!element.paused) {
      element.pause();
      setIsPlaying(false);
      return;
    }
    // At the limit a non-fan's play stops at once, so it never starts.
    if (mustStop(element.currentTime, isFan)) return;
    element.play().then(
      () => setIsPlaying(true),
      (error: unknown) => console.error("🎵 Playback error:", error),
    );
  };

  return (
    <div className="song-page">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      <img className="song-page-cover" src={song.coverURL || undefined} alt={song.title} />
      <h1>{song.title}</h1>
      <button
        type="button"
        className="song-page-artist"
        onClick={() => navigate(`/user/${song.artistID}`)}
      >
        {song.artist}
      </button>
      <p className="song-page-album">{song.album}</p>
      {!isFan && (
        <p className="song-page-note">
          20 seconds preview. Become a fan to listen to the full song.
        </p>
      )}
      <audio
        ref={audio}
        src={audioURL || undefined}
        preload="metadata"
        onLoadedMetadata={(event) => setDuration(event.currentTarget.duration)}
        onTimeUpdate={onTimeUpdate}
        onPause={() => setIsPlaying(false)}
      />
      <div className="song-page-player">
        <button
          type="button"
          className="song-page-play"
          aria-label={isPlaying ? "Pause" : "Play"}
          onClick={toggle}
        >
          {isPlaying ? <PauseIcon /> : <PlayIcon />}
        </button>
        <div className="song-page-progress" role="progressbar" aria-valuenow={Math.round(progress)}>
          <div className="song-page-progress-fill" style={{ width: `${progress}%` }} />
        </div>
        <span className="song-page-time">
          {timeText(position)} / {timeText(visibleDuration)}
        </span>
      </div>
    </div>
  );
}
