import {
  collection,
  deleteField,
  doc,
  estimateServiceClock,
  onSnapshot,
  serverTimestamp,
  Timestamp,
  type Unsubscribe,
  updateDoc,
} from "@lyravine/sdk";

import { app, db } from "../backend";
import { participantOf, type PartyParticipant } from "../records/partyParticipant";

// The live party: its participants, the guest's follow of the host, the host side's playback
// writes and the service clock from which every client derives the song's position.

type OnError = (error: Error) => void;

function partyRef(partyId: string) {
  return doc(db, "listeningParties", partyId);
}

/** Every participant record of the party, now and after every change. */
export function listenToParticipants(
  partyId: string,
  onChange: (participants: PartyParticipant[]) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    collection(db, "listeningParties", partyId, "participants"),
    (snapshot) =>
      onChange(snapshot.docs.map((entry) => participantOf(entry.id, entry.data() ?? {}))),
    onError,
  );
}

/** Whether `uid` follows `artistID`, now and after every change of the following record. */
export function listenToFollowing(
  uid: string,
  artistID: string,
  onChange: (following: boolean) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    doc(db, "users", uid, "following", artistID),
    (snapshot) => onChange(snapshot.exists()),
    onError,
  );
}

/** Pauses the party at the service's time; every client keeps its position. */
export async function pausePlayback(partyId: string): Promise<void> {
  await updateDoc(partyRef(partyId), { playbackState: "paused", pausedAt: serverTimestamp() });
}

/** Starts the current song from its beginning at the service's time. */
export async function startPlayback(partyId: string): Promise<void> {
  await updateDoc(partyRef(partyId), {
    playbackState: "playing",
    trackStartedAt: serverTimestamp(),
    pausedAt: null,
  });
}

/**
 * Continues the current song as if it had started at `trackStartedAtMs` on the service's clock:
 * the start moved forward by the pause's length.
 */
export async function resumePlayback(partyId: string, trackStartedAtMs: number): Promise<void> {
  await updateDoc(partyRef(partyId), {
    playbackState: "playing",
    trackStartedAt: Timestamp.fromMillis(trackStartedAtMs),
    pausedAt: null,
  });
}

/** Plays the song at `index` of `trackIds` from its beginning ("Next Song", "Previous Song"). */
export async function playTrack(partyId: string, index: number): Promise<void> {
  await updateDoc(partyRef(partyId), {
    currentTrackIndex: index,
    trackStartedAt: serverTimestamp(),
    playbackState: "playing",
  });
}

/** Plays the song at `index` of `trackIds` from its beginning, as chosen in the queue. */
export async function playQueueEntry(partyId: string, index: number): Promise<void> {
  await updateDoc(partyRef(partyId), {
    currentTrackIndex: index,
    trackStartedAt: serverTimestamp(),
    playbackState: "playing",
    isPaused: false,
  });
}

/** Ends the party: nothing plays, voice closes, the pause moment goes. */
export async function stopStream(partyId: string): Promise<void> {
  await updateDoc(partyRef(partyId), {
    status: "ended",
    playbackState: "idle",
    voiceEnabled: false,
    pausedAt: deleteField(),
  });
}

/** The service's clock as this client estimates it. */
export interface ServiceClock {
  /** Milliseconds since the epoch on the service's clock. */
  now(): number;
}

/** The local clock, for when the service's cannot be estimated. */
export const kLocalClock: ServiceClock = { now: () => Date.now() };

/** Estimates the service's clock from a few exchanges with its time route. */
export async function estimatePartyClock(): Promise<ServiceClock> {
  const { offsetMs } = await estimateServiceClock(app);
  return { now: () => Date.now() + offsetMs };
}
