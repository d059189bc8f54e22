import {
  arrayUnion,
  collection,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  query,
  Timestamp,
  where,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import { flagField, numberField, stampField, textField, textsField } from "../records/fieldReaders";
import type { PlaylistOrigin, PlaylistRecord } from "../records/playlist";

import { addPlaylistAddRecord } from "./backReferences";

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

/** The two copies a new playlist starts with; the two views write slightly different ones. */
function newPlaylistCopies(uid: string, base: DocumentData, origin: PlaylistOrigin) {
  if (origin === "selector") {
    return {
      own: { ...base, owner: uid, songs: [] },
      top: { ...base, owner: uid, songs: [], ownerUID: uid, isShared: false, members: [uid] },
    };
  }
  return {
    own: { ...base, owner: uid, isShared: false, isPublic: false },
    top: { ...base, ownerUID: uid, members: [uid], isShared: false, isPublic: false, songs: [] },
  };
}

/**
 * Creates a private, unshared playlist under a fresh id of the owner's collection, both copies
 * in one commit: the owner's copy first, then the top-level copy. The name is stored as typed.
 * Answers the id.
 */
export async function createPlaylist(
  uid: string,
  name: string,
  origin: PlaylistOrigin,
): Promise<string> {
  const ownerCopy = doc(collection(db, "users", uid, "playlists"));
  const id = ownerCopy.id;
  const { own, top } = newPlaylistCopies(uid, { id, name, createdAt: Timestamp.now() }, origin);
  const batch = writeBatch(db);
  batch.set(ownerCopy, own);
  batch.set(doc(db, "playlists", id), top);
  await batch.commit();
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
 * in the song's playlist-add record, all in one commit. `playlist` is the copy the user picked
 * it from.
 */
export async function addSongToPlaylist(
  uid: string,
  playlist: PlaylistRecord,
  song: { id: string; artistID: string },
): Promise<void> {
  const owner = playlist.owner === uid ? uid : playlist.ownerUID;
  const batch = writeBatch(db);
  batch.update(doc(db, "users", owner, "playlists", playlist.id), { songs: arrayUnion(song.id) });
  batch.update(doc(db, "playlists", playlist.id), { songs: arrayUnion(song.id) });
  const adder = { artistID: song.artistID, songID: song.id };
  await addPlaylistAddRecord(batch, adder, uid, playlist.id);
  await batch.commit();
}
