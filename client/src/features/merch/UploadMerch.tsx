import { type ChangeEvent, type FormEvent, useState } from "react";
import { useNavigate } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import {
  kMerchCategories,
  MerchCategory,
  type MerchCategoryName,
  type MerchFields,
} from "../../records/merch";
import { uploadMerch } from "../../services/merch";

import "./Merch.css";

const kEmptyForm: MerchFields = {
  title: "",
  description: "",
  price: "",
  orderLink: "",
  category: MerchCategory.T_SHIRT,
};

interface Message {
  text: string;
  kind: "error" | "success";
}

function isCategory(value: string): value is MerchCategoryName {
  return kMerchCategories.some((name) => name === value);
}

function dataAddressOf(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("the picture could not be read"));
    reader.readAsDataURL(file);
  });
}

/** Puts a new item into the signed-in user's merch store; the form stays for the next one. */
export default function UploadMerch() {
  const navigate = useNavigate();
  const { user } = useAuth();
  const [form, setForm] = useState<MerchFields>(kEmptyForm);
  const [image, setImage] = useState<File | null>(null);
  const [preview, setPreview] = useState<{ file: File; address: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);

  function chooseImage(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0] ?? null;
    event.target.value = "";
    setImage(file);
    if (!file) return;
    dataAddressOf(file).then(
      (address) => setPreview({ file, address }),
      (error: unknown) => console.error("❌ Merch picture could not be read:", error),
    );
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    if (form.title === "" || form.orderLink.trim() === "" || !image) {
      setMessage({ text: "Please fill all fields.", kind: "error" });
      return;
    }
    setMessage(null);
    if (!user) {
      setMessage({ text: "No user logged in.", kind: "error" });
      return;
    }
    setBusy(true);
    try {
      await uploadMerch(user.uid, form, image);
      setMessage({ text: "✅ Merch erfolgreich hochgeladen!", kind: "success" });
      setForm(kEmptyForm);
      setImage(null);
    } catch (error) {
      console.error("❌ Merch upload failed:", error);
      setMessage({ text: "❌ Upload fehlgeschlagen.", kind: "error" });
    } finally {
      setBusy(false);
    }
  }

  const shownPreview = preview !== null && preview.file === image ? preview.address : "";

  return (
    <div className="merch merch-upload">
      <button type="button" className="merch-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>Upload Merch</h1>
      <form className="merch-form" onSubmit={(event) => void submit(event)}>
        <input
          placeholder="Title"
          aria-label="Title"
          value={form.title}
          onChange={(event) => setForm({ ...form, title: event.target.value })}
        />
        <textarea
          placeholder="Description"
          aria-label="Description"
          rows={4}
          value={form.description}
          onChange={(event) => setForm({ ...form, description: event.target.value })}
        />
        <input
          placeholder="Price in € (optional)"
          aria-label="Price in € (optional)"
          value={form.price}
          onChange={(event) => setForm({ ...form, price: event.target.value })}
        />
        <input
          placeholder="Order Link"
          aria-label="Order Link"
          value={form.orderLink}
          onChange={(event) => setForm({ ...form, orderLink: event.target.value })}
        />
        <select
          aria-label="Category"
          value={form.category}
          onChange={(event) => {
            const category = event.target.value;
            if (isCategory(category)) setForm({ ...form, category });
          }}
        >
          {kMerchCategories.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
        <label className="merch-file">
          Image
          <input type="file" accept="image/*" onChange={chooseImage} />
        </label>
        {shownPreview !== "" && <img className="merch-preview" src={shownPreview} alt="Preview" />}
        <button type="submit" className="merch-buy" disabled={busy}>
          {busy ? "Uploading..." : "Upload Merch"}
        </button>
        {message && (
          <p role="status" className={`merch-message merch-message-${message.kind}`}>
            {message.text}
          </p>
        )}
      </form>
    </div>
  );
}
