import { type FormEvent, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { messageOf } from "../../utils/messageOf";
import { checkDropForm, type DropForm } from "../models/drop";
import { publishDrop } from "../services/drops";

import "../components/InnerCircle.css";

const kEmptyForm: DropForm = { title: "", description: "", price: "0", orderLink: "" };

/** The artist publishes a drop: pictures first, in the chosen order, then the drop itself. */
export default function DropUploadPage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [form, setForm] = useState<DropForm>(kEmptyForm);
  const [pictures, setPictures] = useState<File[]>([]);
  const [busy, setBusy] = useState(false);

  if (uid !== artistId) return <p className="ic-guard">Not allowed.</p>;

  const ready = form.title.trim() !== "" && pictures.length > 0 && !busy;

  async function publish(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!ready) return;
    // Checked before anything is uploaded, so a bad price or link leaves nothing behind.
    const checked = checkDropForm(form);
    if (!checked.ok) {
      reportFailure(checked.message);
      return;
    }
    setBusy(true);
    try {
      const { title, description } = form;
      const { price, orderLink } = checked;
      const id = await publishDrop(artistId, { title, description, price, orderLink }, pictures);
      navigate(`/inner-circle/${artistId}/drops/${id}`);
    } catch (failure) {
      reportFailure(messageOf(failure) || "Upload failed", {
        prefix: "❌ Drop upload failed:",
        cause: failure,
      });
      setBusy(false);
    }
  }

  const field = (name: keyof DropForm) => ({
    value: form[name],
    onChange: (event: { target: { value: string } }) =>
      setForm((shown) => ({ ...shown, [name]: event.target.value })),
  });

  return (
    <div className="ic-page">
      <div className="ic-content">
        <h1>Add Drop</h1>
        <form className="ic-form" onSubmit={(event) => void publish(event)}>
          <label>
            Title
            <input {...field("title")} />
          </label>
          <label>
            Description
            <textarea rows={4} {...field("description")} />
          </label>
          <label>
            Price (EUR)
            <input inputMode="decimal" {...field("price")} />
          </label>
          <label>
            Order Link
            <input {...field("orderLink")} />
          </label>
          <label>
            Images
            <input
              type="file"
              accept="image/*"
              multiple
              onChange={(event) => setPictures(Array.from(event.target.files ?? []))}
            />
          </label>
          <div className="ic-form-buttons">
            <button type="button" onClick={() => navigate(-1)}>
              Cancel
            </button>
            <button type="submit" className="ic-primary" disabled={!ready}>
              {busy ? "Uploading…" : "Publish"}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
