import {
  arrayRemove,
  arrayUnion,
  collection,
  deleteDoc,
  doc,
  getDoc,
  getDocs,
  orderBy,
  query,
  serverTimestamp,
  setDoc,
  Timestamp,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type Beat,
  beatOf,
  type BeatRequest,
  beatRequestOf,
  kBeatGenres,
  type LikeMarker,
  mergeGenreLists,
  type NewBeatRecord,
} from "../records/beat";
import type { UserRecord } from "../records/user";

import { uploadResumable } from "./storage";

// Every beat lives as several copies under one id: the producer's, the central one and one per
// genre. Storage paths and document paths of the marketplace are built here only.

function producerEntry(uid: string) {
  return doc(db, "beats", "user_beats", "users", uid);
}

function producerCopy(uid: string, beatId: string) {
  return doc(db, "beats", "user_beats", "users", uid, "beats", beatId);
}

function centralCopy(beatId: string) {
  return doc(db, "beats", "beats", "beats", beatId);
}

function genreCopy(genre: string, beatId: string) {
  return doc(db, "beats", genre, "beats", beatId);
}

function likeMarker(uid: string, beatId: string) {
  return doc(db, "beats", "user_likes", "users", uid, "beats", beatId);
}

function requestsOf(producerId: string, beatId: string) {
  return collection(db, "beats", "user_beats", "users", producerId, "beats", beatId, "requests");
}

async function readBeatList(path: readonly [string, ...string[]]): Promise<Beat[]> {
  const snapshot = await getDocs(collection(db, ...path));
  return snapshot.docs.map((entry) => beatOf(entry.id, entry.data() ?? {}));
}

/** The producer's own copies ("My Beats"). */
export function readProducerBeats(uid: string): Promise<Beat[]> {
  return readBeatList(["beats", "user_beats", "users", uid, "beats"]);
}

export function readGenreBeats(genre: string): Promise<Beat[]> {
  return readBeatList(["beats", genre, "beats"]);
}

/** Every genre read in turn, each beat once. */
export async function readAllBeats(): Promise<Beat[]> {
  const lists: Beat[][] = [];
  for (const genre of kBeatGenres) lists.push(await readGenreBeats(genre));
  return mergeGenreLists(lists);
}

/**
 * The central copies of the beats the user likes, one after the other; a like whose beat is
 * gone is skipped with a warning.
 */
export async function readFavoriteBeats(uid: string): Promise<Beat[]> {
  const markers = await getDocs(collection(db, "beats", "user_likes", "users", uid, "beats"));
  const beats: Beat[] = [];
  for (const marker of markers.docs) {
    const central = await getDoc(centralCopy(marker.id));
    const data = central.data();
    if (data) beats.push(beatOf(central.id, data));
    else console.warn(`⚠️ Beat nicht gefunden: ${marker.id}`);
  }
  return beats;
}

/**
 * Likes or unlikes in one commit: the marker, then `likes` of the central copy and of every
 * genre copy. The producer's copy keeps its own count.
 */
export async function setBeatLiked(uid: string, beat: Beat, liked: boolean): Promise<void> {
  const batch = writeBatch(db);
  const change = liked ? arrayUnion(uid) : arrayRemove(uid);
  if (liked) {
    const marker: LikeMarker = { likedDate: Timestamp.now() };
    batch.set(likeMarker(uid, beat.id), { ...marker });
  } else {
    batch.delete(likeMarker(uid, beat.id));
  }
  batch.update(centralCopy(beat.id), { likes: change });
  for (const genre of beat.genres) batch.update(genreCopy(genre, beat.id), { likes: change });
  await batch.commit();
}

/**
 * Deletes an own beat, one step after the other: the producer's copy, the central copy, every
 * genre copy, then the like marker of every user who liked it. Requests and files stay.
 */
export async function deleteBeat(beat: Beat): Promise<void> {
  await deleteDoc(producerCopy(beat.uid, beat.id));
  await deleteDoc(centralCopy(beat.id));
  for (const genre of beat.genres) await deleteDoc(genreCopy(genre, beat.id));
  for (const liker of beat.likes) await deleteDoc(likeMarker(liker, beat.id));
}

/** What the upload form decides about a new beat. */
export interface NewBeatInput {
  beatID: string;
  uid: string;
  producer: string;
  title: string;
  genres: string[];
  tags: string[];
  samplesUsed: boolean;
  copyrightsDeclared: boolean;
}

export interface BeatFiles {
  audio: Blob;
  cover: Blob;
  onAudioProgress: (percent: number) => void;
  onCoverProgress: (percent: number) => void;
}

function newBeatRecord(input: NewBeatInput, beatURL: string, coverURL: string): NewBeatRecord {
  return {
    producer: input.producer,
    title: input.title,
    title_lower: input.title.toLowerCase(),
    genres: input.genres,
    tags: input.tags,
    copyrights_declared: input.copyrightsDeclared,
    samples_used: input.samplesUsed ? true : "",
    date_added: serverTimestamp(),
    beatURL,
    coverURL,
    beatID: input.beatID,
    producerID: input.uid,
    uid: input.uid,
  };
}

/**
 * Uploads the audio and the cover side by side, then writes the producer's entry and every copy
 * in one commit, so a failure never leaves a beat listed in one place only.
 */
export async function uploadBeat(input: NewBeatInput, files: BeatFiles): Promise<void> {
  const [beatURL, coverURL] = await Promise.all([
    uploadResumable(files.audio, `beats/${input.beatID}.mp3`, files.onAudioProgress),
    uploadResumable(files.cover, `covers/${input.beatID}.jpg`, files.onCoverProgress),
  ]);
  const record = { ...newBeatRecord(input, beatURL, coverURL) };
  const batch = writeBatch(db);
  batch.set(producerEntry(input.uid), {});
  batch.set(producerCopy(input.uid, input.beatID), record);
  batch.set(centralCopy(input.beatID), record);
  for (const genre of input.genres) batch.set(genreCopy(genre, input.beatID), record);
  await batch.commit();
}

/**
 * Writes the sender's request for the beat under the producer's copy, with the name and e-mail
 * address of the sender's own record; a repeated request replaces the earlier one.
 */
export async function writeBeatRequest(sender: UserRecord, beat: Beat): Promise<void> {
  const request: BeatRequest = {
    email: sender.email,
    name: sender.name,
    requestDate: Timestamp.now(),
    beatID: beat.id,
    producerID: beat.producerID,
    producer: beat.producer,
    senderUID: sender.uid,
    requestID: sender.uid,
  };
  await setDoc(doc(requestsOf(beat.producerID, beat.id), sender.uid), { ...request });
}

/** The requests for one of the producer's beats, newest first. */
export async function readBeatRequests(producerId: string, beatId: string): Promise<BeatRequest[]> {
  const snapshot = await getDocs(
    query(requestsOf(producerId, beatId), orderBy("requestDate", "desc")),
  );
  return snapshot.docs.map((entry) => beatRequestOf(entry.data() ?? {}));
}
