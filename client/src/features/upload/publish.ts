import type { AlbumRecord } from "../../records/album";
import {
  addSongToAlbum,
  createAlbum,
  newAlbumRecord,
  uploadAlbumCover,
} from "../../services/albums";
import { createSong, newSongRecord, uploadSongObject } from "../../services/songs";
import { createAudioPreview } from "../../utils/createAudioPreview";

import { creditsOf, type SongForm } from "./songForm";

type Progress = (percent: number) => void;

/**
 * Publishes a single song: preview first, then the three uploads side by side, then both
 * copies of the record. Answers the cover's address for the success dialog.
 */
export async function publishSong(
  uid: string,
  form: SongForm,
  files: { audio: File; cover: File },
  progress: { audio: Progress; cover: Progress },
): Promise<string> {
  const songID = crypto.randomUUID();
  const preview = await createAudioPreview(files.audio);
  const [songURL, previewURL, coverURL] = await Promise.all([
    uploadSongObject(songID, "audio", files.audio, progress.audio),
    uploadSongObject(songID, "preview", preview),
    uploadSongObject(songID, "cover", files.cover, progress.cover),
  ]);
  await createSong(
    newSongRecord({
      ...creditsOf(form),
      album: form.album,
      songID,
      artistID: uid,
      songURL,
      previewURL,
      coverURL,
    }),
  );
  return coverURL;
}

/** Adds one song to an album: it takes the album's name and cover and has no cover object. */
export async function publishAlbumSong(
  uid: string,
  album: AlbumRecord,
  form: SongForm,
  audio: File,
  progress: Progress,
): Promise<void> {
  const songID = crypto.randomUUID();
  const preview = await createAudioPreview(audio);
  const [songURL, previewURL] = await Promise.all([
    uploadSongObject(songID, "audio", audio, progress),
    uploadSongObject(songID, "preview", preview, progress),
  ]);
  await createSong(
    newSongRecord({
      ...creditsOf(form),
      album: album.albumName,
      albumID: album.albumID,
      songID,
      artistID: uid,
      songURL,
      previewURL,
      coverURL: album.coverURL,
    }),
  );
  await addSongToAlbum(uid, album.albumID, songID);
}

/** Creates an empty album with its cover; answers its id. */
export async function publishAlbum(
  uid: string,
  fields: { albumName: string; artist: string; genre: string },
  cover: File,
  progress: Progress,
): Promise<string> {
  const albumID = crypto.randomUUID();
  const coverURL = await uploadAlbumCover(albumID, cover, progress);
  await createAlbum(newAlbumRecord({ ...fields, albumID, coverURL, owner: uid }));
  return albumID;
}
