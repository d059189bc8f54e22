import { type FormEvent, useState } from "react";

import { reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { kBeatGenres, splitTags } from "../../records/beat";
import { uploadBeat } from "../../services/beats";
import { CoverChooser } from "../upload/CoverChooser";
import { CropStep } from "../upload/CropStep";
import { FileChooser } from "../upload/FileChooser";
import { isAudioTooLarge, kAudioTooLarge } from "../upload/songForm";
import { UploadProgress } from "../upload/UploadProgress";
import { useCoverPicker } from "../upload/useCoverPicker";

import "../upload/Upload.css";
import "./Beats.css";

const kBeatAudioTypes = "audio/mpeg,audio/mp4,audio/x-m4a,.mp3,.m4a";

interface BeatForm {
  producer: string;
  title: string;
  genres: string[];
  tags: string;
  samplesUsed: boolean;
  usedSamples: string;
  copyrightsDeclared: boolean;
}

const kEmptyForm: BeatForm = {
  producer: "",
  title: "",
  genres: [],
  tags: "",
  samplesUsed: false,
  usedSamples: "",
  copyrightsDeclared: false,
};

/** Ticking adds a genre at the end, so the list keeps the order of ticking. */
function toggledGenre(genres: readonly string[], genre: string, on: boolean): string[] {
  const rest = genres.filter((entry) => entry !== genre);
  return on ? [...rest, genre] : rest;
}

/** The beat upload form; it stays filled after an upload. */
export default function UploadBeat() {
  const uid = useAuth().user?.uid ?? null;
  const [form, setForm] = useState<BeatForm>(kEmptyForm);
  const [audio, setAudio] = useState<File | null>(null);
  const [audioProgress, setAudioProgress] = useState(0);
  const [coverProgress, setCoverProgress] = useState(0);
  // A second click while uploading would publish the beat twice.
  const [uploading, setUploading] = useState(false);
  const picker = useCoverPicker();

  function change(patch: Partial<BeatForm>) {
    setForm((current) => ({ ...current, ...patch }));
  }

  function chooseAudio(file: File) {
    if (isAudioTooLarge(file)) {
      reportFailure(kAudioTooLarge);
      return;
    }
    setAudio(file);
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (uid === null || uploading) return;
    const cover = picker.cover;
    if (!audio || !cover) {
      reportFailure("Please select song and cover files");
      return;
    }
    setUploading(true);
    try {
      await uploadBeat(
        {
          beatID: crypto.randomUUID(),
          uid,
          producer: form.producer,
          title: form.title,
          genres: form.genres,
          tags: splitTags(form.tags),
          samplesUsed: form.samplesUsed,
          copyrightsDeclared: form.copyrightsDeclared,
        },
        { audio, cover, onAudioProgress: setAudioProgress, onCoverProgress: setCoverProgress },
      );
      showNotice("Upload successful!");
    } catch (error) {
      reportFailure("Upload failed", { prefix: "❌ Beat upload failed:", cause: error });
    } finally {
      setUploading(false);
    }
  }

  if (picker.image !== null) {
    return <CropStep image={picker.image} onUse={picker.use} onCancel={picker.cancel} />;
  }

  const tags = splitTags(form.tags);
  return (
    <form className="upload-beat" onSubmit={(event) => void submit(event)}>
      <h1>Upload Beat</h1>
      <label>
        Producer Name
        <input
          required
          value={form.producer}
          onChange={(event) => change({ producer: event.target.value })}
        />
      </label>
      <label>
        Beat Title
        <input
          required
          value={form.title}
          onChange={(event) => change({ title: event.target.value })}
        />
      </label>
      <fieldset className="upload-beat-genres">
        <legend>Genres</legend>
        {kBeatGenres.map((genre) => (
          <label key={genre}>
            <input
              type="checkbox"
              checked={form.genres.includes(genre)}
              onChange={(event) =>
                change({ genres: toggledGenre(form.genres, genre, event.target.checked) })
              }
            />
            {genre}
          </label>
        ))}
      </fieldset>
      <label>
        Add Tags:
        <input
          value={form.tags}
          placeholder="Add tags (#tag1 #tag2 ...)"
          onChange={(event) => change({ tags: event.target.value })}
        />
      </label>
      <div className="upload-beat-tags">
        <span>Tags:</span>
        {tags.map((tag, index) => (
          <span key={`${index}-${tag}`} className="upload-beat-tag">
            {tag}
          </span>
        ))}
      </div>
      <label>
        <input
          type="checkbox"
          checked={form.samplesUsed}
          onChange={(event) => change({ samplesUsed: event.target.checked })}
        />
        Uses Samples
      </label>
      {form.samplesUsed && (
        <label>
          Used Samples
          <input
            value={form.usedSamples}
            onChange={(event) => change({ usedSamples: event.target.value })}
          />
        </label>
      )}
      <label>
        <input
          type="checkbox"
          checked={form.copyrightsDeclared}
          onChange={(event) => change({ copyrightsDeclared: event.target.checked })}
        />
        Copyrights Declared
      </label>
      <CoverChooser picker={picker} />
      {picker.coverAddress !== "" && (
        <div className="upload-beat-cover">
          <span>✅ Cover ausgewählt:</span>
          <img src={picker.coverAddress} alt="Cover" width={150} height={150} />
        </div>
      )}
      <UploadProgress label="Cover upload" percent={coverProgress} />
      <FileChooser
        heading="Audio File (.mp3 or .m4a)"
        button="Choose Audio"
        accept={kBeatAudioTypes}
        chosen={audio?.name ?? ""}
        onChoose={chooseAudio}
      />
      <UploadProgress label="Audio upload" percent={audioProgress} />
      <button type="submit" disabled={uploading}>
        Submit
      </button>
    </form>
  );
}
