import { createUserWithEmailAndPassword, serverTimestamp } from "@lyravine/sdk";
import { useState, type FormEvent } from "react";
import { Link, useNavigate } from "react-router-dom";

import { auth } from "../backend";
import { kGenres, type NewUserRecord } from "../services/userRecords";
import { checkAffiliateCode, writeNewUserRecord, writeSelfSupportRecord } from "../services/users";
import { analyzeImageWithVisionAPI } from "../utils/moderation";
import { uploadImageToStorage } from "../utils/uploadImageToStorage";
import "./Login.css";
import "./Register.css";

interface RegisterForm {
  username: string;
  name: string;
  email: string;
  password: string;
  repassword: string;
  isArtist: boolean;
  artistName: string;
  genre: string;
  hasAffiliateCode: boolean;
  affiliateCode: string;
}

type TextField = Exclude<keyof RegisterForm, "isArtist" | "hasAffiliateCode">;

const kEmptyForm: RegisterForm = {
  username: "",
  name: "",
  email: "",
  password: "",
  repassword: "",
  isArtist: false,
  artistName: "",
  genre: "",
  hasAffiliateCode: false,
  affiliateCode: "",
};

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The record registration writes; hidden artist fields keep what was typed into them. */
function newUserRecordOf(uid: string, form: RegisterForm): NewUserRecord {
  return {
    uid,
    email: form.email,
    name: form.name,
    name_lower: form.name.toLowerCase(),
    username: form.username,
    username_lower: form.username.toLowerCase(),
    isArtist: form.isArtist,
    artistName: form.artistName,
    artistName_lower: form.artistName.toLowerCase(),
    genre: form.genre,
    pushEnabled: true,
    allowsBookingRequests: false,
    createdAt: serverTimestamp(),
    affiliateCode: form.hasAffiliateCode ? form.affiliateCode : null,
  };
}

export default function Register() {
  const navigate = useNavigate();
  const [form, setForm] = useState<RegisterForm>(kEmptyForm);
  const [profileImage, setProfileImage] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);

  function setField<Field extends keyof RegisterForm>(field: Field, value: RegisterForm[Field]) {
    setForm((current) => ({ ...current, [field]: value }));
  }

  function textInput(field: TextField, placeholder: string, type = "text") {
    return (
      <input
        type={type}
        placeholder={placeholder}
        value={form[field]}
        onChange={(event) => setField(field, event.target.value)}
      />
    );
  }

  async function register() {
    if (form.password !== form.repassword) {
      alert("Passwords do not match");
      return;
    }
    setBusy(true);
    try {
      if (form.hasAffiliateCode && form.affiliateCode !== "") {
        await checkAffiliateCode(form.affiliateCode.trim());
      }
      const credential = await createUserWithEmailAndPassword(auth, form.email, form.password);
      const record = newUserRecordOf(credential.user.uid, form);
      if (profileImage) {
        try {
          await analyzeImageWithVisionAPI(profileImage);
        } catch (rejection) {
          alert(`Bild kann nicht verwendet werden: ${messageOf(rejection)}`);
          return;
        }
        record.profileImageURL = await uploadImageToStorage(
          profileImage,
          `profileImages/${record.uid}.jpg`,
        );
      }
      await writeNewUserRecord(record);
      if (form.isArtist && form.artistName !== "" && form.genre !== "") {
        await writeSelfSupportRecord(record.uid);
        navigate("/welcome-artist");
      } else {
        navigate("/profile");
      }
    } catch (failure) {
      alert(messageOf(failure));
    } finally {
      setBusy(false);
    }
  }

  function handleSubmit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!busy) void register();
  }

  return (
    <div className="auth-page register-page">
      <button type="button" className="register-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <form className="auth-form" onSubmit={handleSubmit}>
        <h1>Register</h1>
        {textInput("username", "Username")}
        {textInput("name", "Name")}
        {textInput("email", "E-Mail", "email")}
        {textInput("password", "Password", "password")}
        {textInput("repassword", "Re-Enter Password", "password")}
        <label className="register-file">
          Choose Profile Image
          <input
            type="file"
            accept="image/*"
            onChange={(event) => setProfileImage(event.target.files?.[0] ?? null)}
          />
        </label>
        <label className="register-check">
          <input
            type="checkbox"
            checked={form.isArtist}
            onChange={(event) => setField("isArtist", event.target.checked)}
          />
          Are you an Artist?
        </label>
        {form.isArtist && (
          <>
            {textInput("artistName", "Artist Name")}
            <select value={form.genre} onChange={(event) => setField("genre", event.target.value)}>
              <option value="">Choose Your Main Genre</option>
              {kGenres.map((genre) => (
                <option key={genre} value={genre}>
                  {genre}
                </option>
              ))}
            </select>
            <label className="register-check">
              <input
                type="checkbox"
                checked={form.hasAffiliateCode}
                onChange={(event) => setField("hasAffiliateCode", event.target.checked)}
              />
              Do you have an Affiliate Code?
            </label>
            {form.hasAffiliateCode && (
              <input
                type="text"
                placeholder="Affiliate Code"
                value={form.affiliateCode}
                onChange={(event) => setField("affiliateCode", event.target.value.toUpperCase())}
              />
            )}
          </>
        )}
        <button type="submit" disabled={busy}>
          {busy ? "Registering..." : "Register"}
        </button>
        <nav className="auth-links">
          <Link to="/terms">Terms of Use</Link>
          <Link to="/privacy-policy">Privacy Policies</Link>
        </nav>
      </form>
    </div>
  );
}
