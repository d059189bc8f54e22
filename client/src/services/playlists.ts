import {
  arrayRemove,
  arrayUnion,
  collection,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  increment,
  LyravineError,
  query,
  runTransaction,
  Timestamp,
  updateDoc,
  where,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import { flagField, numberField, stampField, textField, textsField } from "../records/fieldReaders";
import type { PlaylistOrigin, PlaylistRecord } from "../records/playlist";

import { preparePlaylistAddRecord } from "./backReferences";
import { commitInOrder, type Write } from "./orderedCommits";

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
 * The user's own playlists followed by those shared with them. A playlist found both ways is
 * listed once, as its top-level copy, at the place of the owner's copy.
 */
export function mergePlaylists(
  own: readonly PlaylistRecord[],
  shared: readonly PlaylistRecord[],
): PlaylistRecord[] {
  const merged = [...own];
  for (const copy of shared) {
    const at = merged.findIndex((listed) => listed.id === copy.id);
    if (at >= 0) merged[at] = copy;
    else merged.push(copy);
  }
  return merged;
}

/** Every playlist the user may add to or open from their list, each once. */
export async function readListedPlaylists(uid: string): Promise<PlaylistRecord[]> {
  const [own, shared] = await Promise.all([readOwnPlaylists(uid), readSharedPlaylists(uid)]);
  return mergePlaylists(own, shared);
}

/** The creator: `ownerUID` of a top-level copy, `owner` of an owner's copy. */
export function ownerOf(playlist: PlaylistRecord): string {
  return playlist.ownerUID || playlist.owner;
}

export function isEditor(uid: string | null, playlist: PlaylistRecord): boolean {
  return uid !== null && (ownerOf(playlist) === uid || playlist.members.includes(uid));
}

/**
 * Adds a song by union to the owner's copy, then to the top-level copy, and notes the adder in
 * the song's playlist-add record, all in one commit. `playlist` is the copy the user picked it
 * from. The commit is guarded by the read of the record, so additions running at once all land.
 */
export async function addSongToPlaylist(
  uid: string,
  playlist: PlaylistRecord,
  song: { id: string; artistID: string },
): Promise<void> {
  const owner = playlist.owner === uid ? uid : playlist.ownerUID;
  const adder = { artistID: song.artistID, songID: song.id };
  await runTransaction(db, async (transaction) => {
    const writeRecord = await preparePlaylistAddRecord(transaction, adder, uid, playlist.id);
    const added = { songs: arrayUnion(song.id) };
    transaction.update(doc(db, "users", owner, "playlists", playlist.id), added);
    transaction.update(doc(db, "playlists", playlist.id), added);
    writeRecord();
  });
}

/** What joining by code came to. */
export type JoinOutcome = "joined" | "missing" | "invalid";

/**
 * Adds the user to the members of the playlist the code names, in the top-level copy and then
 * in the owner's copy, in one commit. A blank code or one holding "/" names no playlist.
 */
export async function joinPlaylist(uid: string, code: string): Promise<JoinOutcome> {
  if (code === "" || code.includes("/")) return "missing";
  const top = await readPlaylist(code);
  if (!top) return "missing";
  if (!top.ownerUID) return "invalid";
  const joined = { members: arrayUnion(uid) };
  const batch = writeBatch(db);
  batch.update(doc(db, "playlists", code), joined);
  batch.update(doc(db, "users", top.ownerUID, "playlists", code), joined);
  await batch.commit();
  return "joined";
}

/** Marks the top-level copy as shared, as handing out its code does. */
export async function markShared(playlistID: string): Promise<void> {
  await updateDoc(doc(db, "playlists", playlistID), { isShared: true });
}

/** Marks the top-level copy as shared and lists the user among its members. */
export async function markSharedByMember(uid: string, playlistID: string): Promise<void> {
  await updateDoc(doc(db, "playlists", playlistID), {
    isShared: true,
    members: arrayUnion(uid),
  });
}

/** Sets the visibility of the top-level copy alone. */
export async function setTopLevelVisibility(playlistID: string, isPublic: boolean): Promise<void> {
  await updateDoc(doc(db, "playlists", playlistID), { isPublic });
}

/** Sets the visibility of the top-level copy, then of the owner's copy, in one commit. */
export async function setVisibility(
  owner: string,
  playlistID: string,
  isPublic: boolean,
): Promise<void> {
  const batch = writeBatch(db);
  batch.update(doc(db, "playlists", playlistID), { isPublic });
  batch.update(doc(db, "users", owner, "playlists", playlistID), { isPublic });
  await batch.commit();
}

/** Takes the user out of the members of the top-level copy, where membership lives. */
export async function leavePlaylist(uid: string, playlistID: string): Promise<void> {
  await updateDoc(doc(db, "playlists", playlistID), { members: arrayRemove(uid) });
}

/** Who likes a playlist and how many, as stored. */
export interface LikeState {
  likedBy: string[];
  likeCount: number;
}

/**
 * Makes the user like the playlist or not, decided on the stored record rather than on what a
 * view last showed: when it already is as asked nothing moves, so a stale view never counts a
 * like twice. `likedBy` and `likeCount` change in one update; the user record's
 * `likedPlaylists` follows. Answers the stored state afterwards.
 */
export async function setPlaylistLike(
  uid: string,
  playlistID: string,
  like: boolean,
): Promise<LikeState> {
  const ref = doc(db, "playlists", playlistID);
  const state = await runTransaction(db, async (transaction) => {
    const data = (await transaction.get(ref)).data();
    if (!data) throw new LyravineError("not-found", "the playlist no longer exists");
    const stored = playlistOf(playlistID, data);
    if (stored.likedBy.includes(uid) === like) {
      return { likedBy: stored.likedBy, likeCount: stored.likeCount };
    }
    transaction.update(ref, {
      likedBy: like ? arrayUnion(uid) : arrayRemove(uid),
      likeCount: increment(like ? 1 : -1),
    });
    return {
      likedBy: like ? [...stored.likedBy, uid] : stored.likedBy.filter((liker) => liker !== uid),
      likeCount: stored.likeCount + (like ? 1 : -1),
    };
  });
  await updateDoc(doc(db, "users", uid), {
    likedPlaylists: like ? arrayUnion(playlistID) : arrayRemove(playlistID),
  });
  return state;
}

/**
 * `songs` with `moved` at the place `target` holds now; unchanged when either is missing. The
 * place is taken in the full list, whatever part of it a view shows.
 */
export function movedSongs(songs: readonly string[], moved: string, target: string): string[] {
  const from = songs.indexOf(moved);
  const to = songs.indexOf(target);
  if (from < 0 || to < 0 || from === to) return [...songs];
  const next = [...songs];
  next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

function sameList(left: readonly string[], right: readonly string[]): boolean {
  return left.length === right.length && left.every((id, at) => id === right[at]);
}

/**
 * Changes the stored song list of the top-level copy and writes the result to both copies in
 * one commit. The change is made to the list as stored when the commit lands, so songs others
 * added meanwhile survive it. Answers the new list.
 */
async function rewriteSongs(
  playlistID: string,
  change: (songs: readonly string[]) => string[],
): Promise<string[]> {
  const top = doc(db, "playlists", playlistID);
  return runTransaction(db, async (transaction) => {
    const data = (await transaction.get(top)).data();
    if (!data) throw new LyravineError("not-found", "the playlist no longer exists");
    const stored = playlistOf(playlistID, data);
    const songs = change(stored.songs);
    if (sameList(songs, stored.songs)) return songs;
    transaction.update(top, { songs });
    transaction.update(doc(db, "users", ownerOf(stored), "playlists", playlistID), { songs });
    return songs;
  });
}

/** Moves a song to the place of another one. */
export function reorderPlaylistSongs(
  playlistID: string,
  moved: string,
  target: string,
): Promise<string[]> {
  return rewriteSongs(playlistID, (songs) => movedSongs(songs, moved, target));
}

/** Takes a song out of the playlist. */
export function removePlaylistSong(playlistID: string, songID: string): Promise<string[]> {
  return rewriteSongs(playlistID, (songs) => songs.filter((id) => id !== songID));
}

/**
 * Deletes the owner's playlist: the documents under the owner's copy, the owner's copy and the
 * top-level copy, in as few commits as the write limit allows, the copies last.
 */
export async function deletePlaylist(uid: string, playlistID: string): Promise<void> {
  const ownerCopy = doc(db, "users", uid, "playlists", playlistID);
  const songDocuments = await getDocs(collection(ownerCopy, "songs"));
  const under: Write[] = songDocuments.docs.map((entry) => (batch) => batch.delete(entry.ref));
  await commitInOrder(under, [
    (batch) => batch.delete(ownerCopy),
    (batch) => batch.delete(doc(db, "playlists", playlistID)),
  ]);
}
