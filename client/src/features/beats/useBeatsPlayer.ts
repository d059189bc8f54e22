import { useEffect, useEffectEvent, useRef, useState } from "react";

import { claimSpaceKey, ownsKeys } from "../../player/keys";
import { usePlayer } from "../../player/PlayerContext";
import type { Beat } from "../../records/beat";

import { nextPosition, previousPosition, progressOf } from "./beatsQueue";

const kProgressEveryMs = 200;

let sharedAudio: HTMLAudioElement | null = null;

/** The application's one audio element for beats, made on first use. */
function beatsAudio(): HTMLAudioElement {
  sharedAudio ??= new Audio();
  return sharedAudio;
}

export interface BeatsPlayer {
  /** The position in the list of the beat loaded last, or null before the first. */
  current: number | null;
  isPlaying: boolean;
  /** 0 to 1. */
  progress: number;
  /** The card's control: pauses its beat while that plays, else plays it. */
  toggle(position: number): void;
  next(): void;
  previous(): void;
}

/**
 * Plays the beats of `list` in a small player of its own. Starting a beat pauses the main
 * player, and while a beat is current Space drives the beat only. Leaving the view stops the
 * audio and clears its source.
 */
export function useBeatsPlayer(list: readonly Beat[]): BeatsPlayer {
  const mainPlayer = usePlayer();
  const [current, setCurrent] = useState<number | null>(null);
  const [isPlaying, setPlaying] = useState(false);
  const [progress, setProgress] = useState(0);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);

  function stopTimer() {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
  }

  function play(position: number | null) {
    const beat = position === null ? undefined : list[position];
    if (position === null || !beat) return;
    if (mainPlayer.isPlaying) mainPlayer.togglePlay();
    const audio = beatsAudio();
    audio.pause();
    audio.src = beat.beatURL;
    setCurrent(position);
    setProgress(0);
    stopTimer();
    timer.current = setInterval(() => {
      setProgress(progressOf(audio.currentTime, audio.duration));
    }, kProgressEveryMs);
    audio.play().then(
      () => setPlaying(true),
      (error: unknown) => {
        setPlaying(false);
        console.error("🎵 Beat playback error:", error);
      },
    );
  }

  const next = () => play(nextPosition(current, list.length));
  const previous = () => play(previousPosition(current, list.length));

  function toggle(position: number) {
    if (position === current && isPlaying) {
      beatsAudio().pause();
      setPlaying(false);
      return;
    }
    play(position);
  }

  function pauseOrResume() {
    const audio = beatsAudio();
    if (isPlaying) {
      audio.pause();
      setPlaying(false);
      return;
    }
    if (mainPlayer.isPlaying) mainPlayer.togglePlay();
    audio.play().then(
      () => setPlaying(true),
      (error: unknown) => console.error("🎵 Beat playback error:", error),
    );
  }

  const onEnded = useEffectEvent(() => next());
  const onSpace = useEffectEvent(pauseOrResume);
  const hasBeat = current !== null;

  useEffect(() => {
    const audio = beatsAudio();
    const ended = () => onEnded();
    audio.addEventListener("ended", ended);
    return () => {
      audio.removeEventListener("ended", ended);
      audio.pause();
      audio.removeAttribute("src");
      audio.load();
      stopTimer();
      setProgress(0);
    };
  }, []);

  useEffect(() => {
    if (!hasBeat) return;
    const release = claimSpaceKey();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.code !== "Space" || ownsKeys(document.activeElement)) return;
      event.preventDefault();
      onSpace();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      release();
    };
  }, [hasBeat]);

  return { current, isPlaying, progress, toggle, next, previous };
}
