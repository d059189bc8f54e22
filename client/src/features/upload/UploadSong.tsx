import { type FormEvent, useState } from "react";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";

import { AudioChooser } from "./AudioChooser";
import { CoverChooser, CoverPreview } from "./CoverChooser";
import { CropStep } from "./CropStep";
import { publishSong } from "./publish";
import { SongFields } from "./SongFields";
import { emptySongForm, type SongForm, type SongFormPatch } from "./songForm";
import { UploadProgress } from "./UploadProgress";
import { UploadSuccessModal } from "./UploadSuccessModal";
import { useArtistName } from "./useArtistName";
import { useCoverPicker } from "./useCoverPicker";

interface Published {
  songTitle: string;
  artist: string;
  album: string;
  coverURL: string;
}

/** The single-song form: credits, cover, audio, preview clip and the song's two copies. */
export function UploadSong() {
  const { user } = useAuth();
  const [form, setForm] = useState<SongForm>(() => emptySongForm(""));
  const [audio, setAudio] = useState<File | null>(null);
  const [audioProgress, setAudioProgress] = useState(0);
  const [coverProgress, setCoverProgress] = useState(0);
  const [published, setPublished] = useState<Published | null>(null);
  const picker = useCoverPicker();

  useArtistName(user?.uid, (artist) => setForm((current) => ({ ...current, artist })));

  function change(patch: SongFormPatch) {
    setForm((current) => ({ ...current, ...patch }));
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!user) return;
    const cover = picker.cover;
    if (!audio || !cover) {
      reportFailure("Please select song and cover files");
      return;
    }
    try {
      const coverURL = await publishSong(
        user.uid,
        form,
        { audio, cover },
        { audio: setAudioProgress, cover: setCoverProgress },
      );
      setPublished({ songTitle: form.title, artist: form.artist, album: form.album, coverURL });
      setForm((current) => emptySongForm(current.artist));
      setAudio(null);
      picker.cancel();
      setAudioProgress(0);
      setCoverProgress(0);
    } catch (error) {
      reportFailure("Upload failed", { prefix: "❌ Upload failed:", cause: error });
    }
  }

  return (
    <>
      {picker.image !== null ? (
        <CropStep image={picker.image} onUse={picker.use} onCancel={picker.cancel} />
      ) : (
        <form className="upload-form" onSubmit={submit}>
          <SongFields form={form} onChange={change} withAlbum />
          <CoverChooser picker={picker} />
          <UploadProgress label="Cover upload" percent={coverProgress} />
          <AudioChooser audio={audio} onChoose={setAudio} />
          <UploadProgress label="Audio upload" percent={audioProgress} />
          <button type="submit" className="upload-submit">
            Upload Song
          </button>
          <CoverPreview address={picker.coverAddress} />
        </form>
      )}
      {published && <UploadSuccessModal {...published} onClose={() => setPublished(null)} />}
    </>
  );
}
