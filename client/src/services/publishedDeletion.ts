// Deleting what an artist published, with every trace of it: both copies of each record, the
// back-reference records under each song, the song ids in the savers' libraries and in both
// copies of every playlist that holds them, the pins, and the storage objects.
//
// Order matters twice. The access rules let the artist take a song out of someone else's
// library or playlist only while the song's top-level copy still names the artist, so those
// removals come first and the song copies after them. And a deletion that stops half way must
// be finished by running it again: every step skips what is already gone, and an album's two
// copies go in the last commit, so the album stays listed until everything under it is gone.
import {
  arrayRemove,
  collection,
  deleteObject,
  doc,
  type DocumentReference,
  getDoc,
  getDocs,
  LyravineError,
  query,
  ref,
  updateDoc,
  where,
} from "@lyravine/sdk";

import { db, storage } from "../backend";
import { textField, textsField } from "../records/fieldReaders";

import { albumCoverPath } from "./albums";
import { commitInOrder, type Write } from "./orderedCommits";
import { songObjectPath } from "./songs";
import { readUser } from "./users";

// Reads and single writes run this many at a time, so a large album neither floods the
// service nor waits on one request after another.
const kParallelRequests = 8;

/** What one song left behind, as read before anything is deleted. */
interface SongTraces {
  songID: string;
  /** The top-level copy exists and names the artist. */
  ownTopLevelCopy: boolean;
  artistCopy: boolean;
  /** Saver, playlist-add and download records under the artist's copy. */
  backReferences: DocumentReference[];
  savers: string[];
  /** Per user who put the song in playlists: that user and the playlist ids. */
  playlistAdds: { adder: string; playlistIDs: string[] }[];
}

async function inParallel<T>(items: readonly T[], run: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const item = items[next++] as T;
      await run(item);
    }
  };
  await Promise.all(Array.from({ length: Math.min(kParallelRequests, items.length) }, worker));
}

function codeOf(error: unknown): string {
  return error instanceof LyravineError ? error.code : "";
}

async function readTraces(uid: string, songID: string): Promise<SongTraces> {
  const artistCopy = doc(db, "users", uid, "songs", songID);
  const [topLevel, copy, saved, added, downloaded] = await Promise.all([
    getDoc(doc(db, "songs", songID)),
    getDoc(artistCopy),
    getDocs(collection(artistCopy, "saved_by")),
    getDocs(collection(artistCopy, "playlists_from")),
    getDocs(collection(artistCopy, "downloaded_by")),
  ]);
  return {
    songID,
    ownTopLevelCopy: topLevel.exists() && textField(topLevel.data()?.["artistID"]) === uid,
    artistCopy: copy.exists(),
    backReferences: [...saved.docs, ...added.docs, ...downloaded.docs].map((record) => record.ref),
    savers: saved.docs.map((record) => record.id),
    playlistAdds: added.docs.map((record) => ({
      adder: record.id,
      playlistIDs: textsField(record.data()?.["playlistID"]),
    })),
  };
}

async function readAllTraces(uid: string, songIDs: readonly string[]): Promise<SongTraces[]> {
  const traces = new Map<string, SongTraces>();
  await inParallel(songIDs, async (songID) => {
    traces.set(songID, await readTraces(uid, songID));
  });
  // Kept in the album's order, so commits delete the songs in a predictable order.
  return songIDs.flatMap((id) => traces.get(id) ?? []);
}

function addTo(groups: Map<string, Set<string>>, key: string, songID: string): void {
  const group = groups.get(key) ?? new Set<string>();
  group.add(songID);
  groups.set(key, group);
}

/**
 * Takes the songs out of a copy the artist cannot read (a saver's library, the owner's copy of
 * a playlist). Such a copy that no longer exists is refused like a write the rules forbid, and
 * is skipped: what it held is gone with it.
 */
async function removeFromUnreadableCopy(copy: DocumentReference, songIDs: string[]): Promise<void> {
  try {
    await updateDoc(copy, { songs: arrayRemove(...songIDs) });
  } catch (error) {
    const code = codeOf(error);
    if (code !== "not-found" && code !== "permission-denied") throw error;
    console.warn("Skipped a copy that could not be changed (gone?):", copy.path, error);
  }
}

// Only songs whose top-level copy still names the artist can be taken out of other people's
// lists; a song whose copy is already gone left its id behind, which readers skip.
function removableTraces(traces: SongTraces[]): SongTraces[] {
  return traces.filter((trace) => trace.ownTopLevelCopy);
}

async function removeFromLibraries(traces: SongTraces[]): Promise<void> {
  const bySaver = new Map<string, Set<string>>();
  for (const trace of removableTraces(traces)) {
    for (const saver of trace.savers) addTo(bySaver, saver, trace.songID);
  }
  await inParallel([...bySaver], async ([saver, songIDs]) => {
    const libraryID = (await readUser(saver))?.libraryID ?? "";
    if (libraryID === "") return;
    await removeFromUnreadableCopy(doc(db, "libraries", libraryID), [...songIDs]);
  });
}

/** The owner named by a playlist's top-level copy; older copies name it in `owner` only. */
function playlistOwnerOf(data: Record<string, unknown>): string {
  return textField(data["ownerUID"]) || textField(data["owner"]);
}

async function removeFromPlaylist(
  playlistID: string,
  songIDs: string[],
  adders: Set<string>,
): Promise<void> {
  const topLevel = doc(db, "playlists", playlistID);
  const data = (await getDoc(topLevel)).data();
  const owners = new Set<string>();
  if (data) {
    const held = textsField(data["songs"]);
    const removed = songIDs.filter((id) => held.includes(id));
    if (removed.length > 0) await updateDoc(topLevel, { songs: arrayRemove(...removed) });
    const owner = playlistOwnerOf(data);
    if (owner !== "") owners.add(owner);
  } else {
    // Without its top-level copy nothing names the owner; an adder is the usual one.
    for (const adder of adders) owners.add(adder);
  }
  for (const owner of owners) {
    await removeFromUnreadableCopy(doc(db, "users", owner, "playlists", playlistID), songIDs);
  }
}

async function removeFromPlaylists(traces: SongTraces[]): Promise<void> {
  const songsByPlaylist = new Map<string, Set<string>>();
  const addersByPlaylist = new Map<string, Set<string>>();
  for (const trace of removableTraces(traces)) {
    for (const { adder, playlistIDs } of trace.playlistAdds) {
      for (const playlistID of playlistIDs) {
        if (playlistID === "" || playlistID.includes("/")) continue;
        addTo(songsByPlaylist, playlistID, trace.songID);
        addTo(addersByPlaylist, playlistID, adder);
      }
    }
  }
  await inParallel([...songsByPlaylist], ([playlistID, songIDs]) =>
    removeFromPlaylist(playlistID, [...songIDs], addersByPlaylist.get(playlistID) ?? new Set()),
  );
}

async function deleteObjectIfPresent(path: string): Promise<void> {
  try {
    await deleteObject(ref(storage, path));
  } catch (error) {
    if (codeOf(error) !== "not-found") throw error;
  }
}

/** Audio, preview and cover of each song; album songs have no cover of their own. */
async function deleteSongObjects(songIDs: readonly string[]): Promise<void> {
  const paths = songIDs.flatMap((id) => [
    songObjectPath(id, "audio"),
    songObjectPath(id, "preview"),
    songObjectPath(id, "cover"),
  ]);
  await inParallel(paths, deleteObjectIfPresent);
}

/** The pins of the deleted songs, in one write when there are any. */
async function unpinWrites(uid: string, songIDs: readonly string[]): Promise<Write[]> {
  const pinned = (await readUser(uid))?.pinnedSongs ?? [];
  const unpinned = pinned.filter((id) => songIDs.includes(id));
  if (unpinned.length === 0) return [];
  return [
    (batch) => batch.update(doc(db, "users", uid), { pinnedSongs: arrayRemove(...unpinned) }),
  ];
}

/** Back-references first, then the artist's copy and the top-level copy of each song. */
function songWrites(uid: string, traces: SongTraces[]): { references: Write[]; copies: Write[] } {
  const references: Write[] = traces.flatMap((trace) =>
    trace.backReferences.map(
      (record): Write =>
        (batch) =>
          batch.delete(record),
    ),
  );
  const copies: Write[] = traces.flatMap((trace) => {
    const writes: Write[] = [];
    if (trace.artistCopy) {
      writes.push((batch) => batch.delete(doc(db, "users", uid, "songs", trace.songID)));
    }
    if (trace.ownTopLevelCopy) writes.push((batch) => batch.delete(doc(db, "songs", trace.songID)));
    return writes;
  });
  return { references, copies };
}

/** Deletes the songs of `uid` and everything that refers to them. */
async function deleteSongsWithTraces(
  uid: string,
  traces: SongTraces[],
  before: Write[],
  closing: Write[],
): Promise<void> {
  await removeFromPlaylists(traces);
  await removeFromLibraries(traces);
  const songIDs = traces.map((trace) => trace.songID);
  await deleteSongObjects(songIDs);
  const { references, copies } = songWrites(uid, traces);
  await commitInOrder(
    [...references, ...before, ...(await unpinWrites(uid, songIDs)), ...copies],
    closing,
  );
}

/**
 * Deletes a single song the user published, with its back-references, its id in every
 * library, playlist and pin, and its audio, preview and cover. Safe to run again after a
 * failure: it finishes what the failed run left.
 */
export async function deletePublishedSong(uid: string, songID: string): Promise<void> {
  await deleteSongsWithTraces(uid, await readAllTraces(uid, [songID]), [], []);
}

/** The album's songs: those its copies list, and any song of the artist that names it. */
async function albumSongIDs(uid: string, albumID: string): Promise<string[]> {
  const [topLevel, ownerCopy, naming] = await Promise.all([
    getDoc(doc(db, "albums", albumID)),
    getDoc(doc(db, "users", uid, "albums", albumID)),
    getDocs(query(collection(db, "users", uid, "songs"), where("albumID", "==", albumID))),
  ]);
  const listed = [
    ...textsField(ownerCopy.data()?.["songs"]),
    ...textsField(topLevel.data()?.["songs"]),
    ...naming.docs.map((song) => song.id),
  ];
  return [...new Set(listed)].filter((id) => id !== "" && !id.includes("/"));
}

/**
 * Deletes an album the user published with all its songs and their traces, the documents
 * under the owner's copy and the album cover. An album that needs more writes than one commit
 * takes is deleted in several commits, the album's own copies in the last, so that a failure
 * leaves the album listed and deleting it again finishes the job.
 */
export async function deletePublishedAlbum(uid: string, albumID: string): Promise<void> {
  const ownerCopy = doc(db, "users", uid, "albums", albumID);
  const [songIDs, underCopy, topLevel] = await Promise.all([
    albumSongIDs(uid, albumID),
    getDocs(collection(ownerCopy, "songs")),
    getDoc(doc(db, "albums", albumID)),
  ]);
  const traces = await readAllTraces(uid, songIDs);
  const under: Write[] = underCopy.docs.map((record) => (batch) => batch.delete(record.ref));
  await deleteObjectIfPresent(albumCoverPath(albumID));
  const closing: Write[] = [(batch) => batch.delete(ownerCopy)];
  if (topLevel.exists()) closing.unshift((batch) => batch.delete(doc(db, "albums", albumID)));
  await deleteSongsWithTraces(uid, traces, under, closing);
}
