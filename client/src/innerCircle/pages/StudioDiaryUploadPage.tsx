import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import type { DiaryPostType } from "../models/diaryPost";
import { type DiaryDraft, publishPost } from "../services/diaries";

import "../components/InnerCircle.css";
import "../components/Diary.css";

const kTypeChoices: { type: DiaryPostType; label: string }[] = [
  { type: "image", label: "Image" },
  { type: "video", label: "Video" },
  { type: "voice", label: "Voice" },
  { type: "text", label: "Text" },
];

const kAccepted: Record<Exclude<DiaryPostType, "text">, string> = {
  image: "image/*",
  video: "video/*",
  voice: "audio/*",
};

/** Whether the draft has what its kind needs: a non-blank text, or a chosen file. */
export function isDraftReady(draft: DiaryDraft): boolean {
  return draft.type === "text" ? draft.text.trim() !== "" : draft.file !== null;
}

/** The artist publishes a text, picture, video or voice note to the studio diary. */
export default function StudioDiaryUploadPage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [draft, setDraft] = useState<DiaryDraft>({
    type: "image",
    caption: "",
    text: "",
    file: null,
  });
  const [uploading, setUploading] = useState(false);

  if (uid !== artistId) return <p className="ic-page ic-content">Not allowed.</p>;

  async function publish() {
    setUploading(true);
    try {
      await publishPost(artistId, draft);
      navigate(`/inner-circle/${artistId}/diary`);
    } catch (error) {
      reportFailure(error instanceof Error && error.message ? error.message : "Upload failed", {
        prefix: "❌ Studio diary upload failed:",
        cause: error,
      });
      setUploading(false);
    }
  }

  return (
    <div className="ic-page">
      <div className="ic-content ic-form">
        <button type="button" className="ic-back" onClick={() => navigate(-1)}>
          ← Back
        </button>
        <h1>Add Studio Diary</h1>
        <label>
          Type
          <select
            value={draft.type}
            onChange={(event) =>
              setDraft((shown) => ({
                ...shown,
                type: event.target.value as DiaryPostType,
                file: null,
              }))
            }
          >
            {kTypeChoices.map(({ type, label }) => (
              <option key={type} value={type}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Caption (optional)
          <input
            value={draft.caption}
            onChange={(event) => setDraft((shown) => ({ ...shown, caption: event.target.value }))}
          />
        </label>
        {draft.type === "text" ? (
          <label>
            Text
            <textarea
              rows={6}
              value={draft.text}
              onChange={(event) => setDraft((shown) => ({ ...shown, text: event.target.value }))}
            />
          </label>
        ) : (
          <label>
            File
            <input
              // A new input for each kind, so that changing the kind clears the chosen file.
              key={draft.type}
              type="file"
              accept={kAccepted[draft.type]}
              onChange={(event) => {
                const file = event.target.files?.[0] ?? null;
                setDraft((shown) => ({ ...shown, file }));
              }}
            />
          </label>
        )}
        <div className="ic-form-buttons">
          <button type="button" onClick={() => navigate(-1)}>
            Cancel
          </button>
          <button
            type="button"
            className="ic-primary"
            disabled={uploading || !isDraftReady(draft)}
            onClick={() => void publish()}
          >
            {uploading ? "Uploading…" : "Publish"}
          </button>
        </div>
      </div>
    </div>
  );
}
