import {
  arrayUnion,
  collection,
  doc,
  getDoc,
  getDocs,
  query,
  setDoc,
  Timestamp,
  updateDoc,
  where,
  type DocumentData,
} from "@lyravine/sdk";

import { db } from "../backend";
import { addPlaylistAddRecord } from "./backReferences";
import { flagField, numberField, stampField, textField, textsField } from "../records/fieldReaders";
import type { PlaylistOrigin, PlaylistRecord } from "../records/playlist";

export function playlistOf(id: string, data: DocumentData): PlaylistRecord {
  return {
    id,
    name: textField(data["name"]),
    title: textField(data["title"]),
    owner: textField(data["owner"]),
    ownerUID: textField(data["ownerUID"]),
    createdAt: stampField(data["createdAt"]),
    isShared: flagField(data["isShared"]),
    isPublic: flagField(data["isPublic"]),
    members: textsField(data["members"]),
    songs: textsField(data["songs"]),
    likedBy: textsField(data["likedBy"]),
    likeCount: numberField(data["likeCount"]),
    lastEdited: stampField(data["lastEdited"]),
    playlistScore: numberField(data["playlistScore"]),
    coverURLs: textsField(data["coverURLs"]),
    name_lower: textField(data["name_lower"]),
    dominantGenre: textField(data["dominantGenre"]),
    genrePercentage: numberField(data["genrePercentage"]),
  };
}

/**
 * Creates a private, unshared playlist under a fresh id of the owner's collection: the owner's
 * copy first, then the top-level copy. The name is stored as typed. Answers the id.
 */
export async function createPlaylist(
  uid: string,
  name: string,
  origin: PlaylistOrigin,
): Promise<string> {
  const ownerCopy = doc(collection(db, "users", uid, "playlists"));
  const id = ownerCopy.id;
  const createdAt = Timestamp.now();
  const base = { id, name, createdAt };
  if (origin === "selector") {
    await setDoc(ownerCopy, { ...base, owner: uid, songs: [] });
    await setDoc(doc(db, "playlists", id), {
      ...base,
      owner: uid,
      songs: [],
      ownerUID: uid,
      isShared: false,
      members: [uid],
    });
    return id;
  }
  await setDoc(ownerCopy, { ...base, owner: uid, isShared: false, isPublic: false });
  await setDoc(doc(db, "playlists", id), {
    ...base,
    ownerUID: uid,
    members: [uid],
    isShared: false,
    isPublic: false,
    songs: [],
  });
  return id;
}

/** The top-level copy, opened by its code; null when it does not exist. */
export async function readPlaylist(id: string): Promise<PlaylistRecord | null> {
  const data = (await getDoc(doc(db, "playlists", id))).data();
  return data ? playlistOf(id, data) : null;
}

/** Every owner's copy of the user's playlists. */
export async function readOwnPlaylists(uid: string): Promise<PlaylistRecord[]> {
  const snapshot = await getDocs(collection(db, "users", uid, "playlists"));
  return snapshot.docs.map((copy) => playlistOf(copy.id, copy.data() ?? {}));
}

/** Top-level copies shared with the user as a member. */
export async function readSharedPlaylists(uid: string): Promise<PlaylistRecord[]> {
  const shared = query(
    collection(db, "playlists"),
    where("members", "array-contains", uid),
    where("isShared", "==", true),
  );
  const snapshot = await getDocs(shared);
  return snapshot.docs.map((copy) => playlistOf(copy.id, copy.data() ?? {}));
}

/**
 * Adds a song by union to the owner's copy, then to the top-level copy, then notes the adder
 * in the song's playlist-add record. `playlist` is the copy the user picked it from.
 */
export async function addSongToPlaylist(
  uid: string,
  playlist: PlaylistRecord,
  song: { id: string; artistID: string },
): Promise<void> {
  const owner = playlist.owner === uid ? uid : playlist.ownerUID;
  await updateDoc(doc(db, "users", owner, "playlists", playlist.id), {
    songs: arrayUnion(song.id),
  });
  await updateDoc(doc(db, "playlists", playlist.id), { songs: arrayUnion(song.id) });
  await addPlaylistAddRecord({ artistID: song.artistID, songID: song.id }, uid, playlist.id);
}
