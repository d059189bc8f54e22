import {
  createContext,
  type ReactNode,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
} from "react";

import { signedInUid } from "../services/session";

import { AudioPlayerService, type PlayerState } from "./AudioPlayerService";
import { listenForPlayerKeys } from "./keys";
import type { PlayerItem } from "./types";

export interface PlayerActions {
  /** Starts the item with the list it was chosen from; the caller need not wait. */
  playSong(item: PlayerItem, queue?: readonly PlayerItem[]): void;
  togglePlay(): void;
  skipNext(): void;
  skipPrevious(): void;
  seekTo(seconds: number): void;
}

export type Player = PlayerState & PlayerActions;

const PlayerContext = createContext<AudioPlayerService | null>(null);

/** Loads a module once; later starts await the kept promise instead of the module loader. */
function loadedOnce<Module>(load: () => Promise<Module>): () => Promise<Module> {
  let loading: Promise<Module> | undefined;
  return () => (loading ??= load());
}

// The fan-status read, the granted address and the stream report load with the first song, not
// with the page, so the first load before the gate stays small.
const supportModule = loadedOnce(() => import("../services/support"));
const songAudioModule = loadedOnce(() => import("../services/songAudio"));

function createPlayer(): AudioPlayerService {
  return new AudioPlayerService({
    signedInUid,
    isFanOf: async (uid, artistID) => (await supportModule()).isFanOf(uid, artistID),
    fullSongAddress: async (songURL) => (await songAudioModule()).fullSongAddress(songURL),
    reportStream: (item, seconds) =>
      void import("../services/interactions").then(({ trackStream }) => trackStream(item, seconds)),
    createAudio: (src) => new Audio(src),
  });
}

/** Holds the page's one player and its keyboard shortcuts for the life of the page. */
export function PlayerProvider({ children }: { children: ReactNode }) {
  const [player] = useState(createPlayer);

  useEffect(() => listenForPlayerKeys(window, player), [player]);

  return <PlayerContext.Provider value={player}>{children}</PlayerContext.Provider>;
}

function usePlayerService(): AudioPlayerService {
  const player = useContext(PlayerContext);
  if (!player) throw new Error("the player hooks need a PlayerProvider above them");
  return player;
}

function actionsOf(player: AudioPlayerService): PlayerActions {
  return {
    playSong: (item, queue) => void player.playSong(item, queue),
    togglePlay: player.togglePlay,
    skipNext: player.skipNext,
    skipPrevious: player.skipPrevious,
    seekTo: player.seekTo,
  };
}

/** The player's state and operations; the caller re-renders on every change of state. */
export function usePlayer(): Player {
  const player = usePlayerService();
  const state = useSyncExternalStore(player.subscribe, player.getState);
  return { ...state, ...actionsOf(player) };
}

/** Only the operations, for views that start songs: they do not re-render as a song plays. */
export function usePlayerActions(): PlayerActions {
  const player = usePlayerService();
  return useMemo(() => actionsOf(player), [player]);
}

const kNoPlayer = (): (() => void) => () => undefined;

/**
 * Whether a song is loaded (and so the player bar shown); re-renders only when that changes.
 * Without a PlayerProvider no player runs, so no song is loaded.
 */
export function useSongLoaded(): boolean {
  const player = useContext(PlayerContext);
  return useSyncExternalStore(
    player?.subscribe ?? kNoPlayer,
    () => player?.getState().currentSong != null,
  );
}

/**
 * Pauses the main player whenever it plays while `otherSoundPlays` (a party's music), so that
 * one sound plays at a time. Without a PlayerProvider no player runs and nothing happens.
 */
export function usePausedWhile(otherSoundPlays: boolean): void {
  const player = useContext(PlayerContext);
  const isPlaying = useSyncExternalStore(
    player?.subscribe ?? kNoPlayer,
    () => player?.getState().isPlaying ?? false,
  );
  useEffect(() => {
    if (otherSoundPlays && isPlaying) player?.togglePlay();
  }, [otherSoundPlays, isPlaying, player]);
}
