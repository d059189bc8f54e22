import { type FormEvent, useState } from "react";
import { useNavigate } from "react-router-dom";

import { askUser, reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { AlbumRecord } from "../../records/album";
import { kDefaultGenre } from "../../records/genres";
import { readAlbum } from "../../services/albums";

import { AudioChooser } from "./AudioChooser";
import { publishAlbumSong } from "./publish";
import { SongFields } from "./SongFields";
import {
  emptyAlbumSongForm,
  nextAlbumSongForm,
  type SongForm,
  type SongFormPatch,
} from "./songForm";
import { UploadProgress } from "./UploadProgress";
import { UploadSuccessModal } from "./UploadSuccessModal";
import { useArtistName } from "./useArtistName";

/** After the success dialog closes, the upload view opens this much later. */
const kReturnDelayMs = 500;

interface Finished {
  songTitle: string;
  artist: string;
}

/** The album's top-level copy, or null when it does not exist or cannot be read. */
async function readAlbumForForm(albumID: string): Promise<AlbumRecord | null> {
  try {
    return await readAlbum(albumID);
  } catch (error) {
    console.error("❌ Album could not be read:", error);
    return null;
  }
}

/** Adds songs to an album one at a time; each takes the album's name and cover. */
export function UploadNextSong({ albumID }: { albumID: string }) {
  const { user } = useAuth();
  const navigate = useNavigate();
  const [form, setForm] = useState<SongForm>(() => emptyAlbumSongForm("", ""));
  const [audio, setAudio] = useState<File | null>(null);
  const [progress, setProgress] = useState(0);
  const [finished, setFinished] = useState<Finished | null>(null);
  const [album] = useLoad(
    albumID,
    () => readAlbumForForm(albumID),
    (read) => {
      if (!read) return;
      setForm((current) => ({
        ...current,
        artist: read.artist,
        genre: read.genre || kDefaultGenre,
      }));
    },
  );

  // Whichever of the album and the user record arrives last names the artist.
  useArtistName(user?.uid, (artist) => setForm((current) => ({ ...current, artist })));

  function change(patch: SongFormPatch) {
    setForm((current) => ({ ...current, ...patch }));
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!user || !album) return;
    if (!audio) {
      reportFailure("Please select a song file");
      return;
    }
    if (!audio.type.startsWith("audio/")) {
      reportFailure("Invalid audio file");
      return;
    }
    const song = form;
    try {
      await publishAlbumSong(user.uid, album, song, audio, setProgress);
    } catch (error) {
      reportFailure("Upload failed", { prefix: "❌ Upload failed:", cause: error });
      return;
    }
    if (askUser("✅ Song uploaded! Do you want to add another one to the album?")) {
      setForm(nextAlbumSongForm);
      setAudio(null);
      setProgress(0);
      return;
    }
    setFinished({ songTitle: song.title, artist: song.artist });
  }

  function close() {
    setFinished(null);
    setTimeout(() => navigate("/upload"), kReturnDelayMs);
  }

  return (
    <>
      <form className="upload-form" onSubmit={submit}>
        <h2>Add Song to Album: {album ? album.albumName : "..."}</h2>
        <SongFields form={form} onChange={change} withAlbum={false} />
        <AudioChooser audio={audio} onChoose={setAudio} />
        <UploadProgress label="Upload" percent={progress} />
        <button type="submit" className="upload-submit">
          Add Song
        </button>
      </form>
      {finished && album && (
        <UploadSuccessModal
          {...finished}
          album={album.albumName}
          coverURL={album.coverURL}
          onClose={close}
        />
      )}
    </>
  );
}
