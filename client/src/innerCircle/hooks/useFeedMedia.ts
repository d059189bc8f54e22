import { type RefObject, useContext, useEffect, useState } from "react";

import { PlayingContext } from "./onePlaying";

// Below this visible share a card pauses its media.
const kVisibleShare = 0.1;

export interface FeedMedia {
  playing: boolean;
  /** The played share, 0 to 1. */
  progress: number;
  toggle: () => void;
}

/**
 * Plays a feed card's media: one card at a time, paused once less than a tenth of the card is
 * visible, and back at the start when it ends.
 */
export function useFeedMedia(
  id: string,
  media: RefObject<HTMLMediaElement | null>,
  card: RefObject<HTMLElement | null>,
): FeedMedia {
  const one = useContext(PlayingContext);
  const [playing, setPlaying] = useState(false);
  const [progress, setProgress] = useState(0);

  useEffect(() => {
    const element = media.current;
    if (!element) return;
    const pause = () => element.pause();
    const onPlay = () => {
      one.start(id, pause);
      setPlaying(true);
    };
    const onPause = () => {
      one.stop(id);
      setPlaying(false);
    };
    const onTime = () => {
      setProgress(element.duration > 0 ? element.currentTime / element.duration : 0);
    };
    const onEnded = () => {
      element.currentTime = 0;
      setProgress(0);
      onPause();
    };
    element.addEventListener("play", onPlay);
    element.addEventListener("pause", onPause);
    element.addEventListener("timeupdate", onTime);
    element.addEventListener("ended", onEnded);
    return () => {
      element.removeEventListener("play", onPlay);
      element.removeEventListener("pause", onPause);
      element.removeEventListener("timeupdate", onTime);
      element.removeEventListener("ended", onEnded);
      element.pause();
      one.stop(id);
    };
  }, [id, media, one]);

  useEffect(() => {
    const element = card.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      ([entry]) => {
        if (entry && entry.intersectionRatio < kVisibleShare) media.current?.pause();
      },
      { threshold: [0, kVisibleShare] },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [card, media]);

  function toggle() {
    const element = media.current;
    if (!element) return;
    if (!element.paused) {
      element.pause();
      return;
    }
    element.play().catch((error: unknown) => console.error("Diary playback failed:", error));
  }

  return { playing, progress, toggle };
}
