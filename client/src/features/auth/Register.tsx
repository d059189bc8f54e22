import { type FormEvent, type HTMLInputAutoCompleteAttribute, useState } from "react";
import { Link, useNavigate } from "react-router-dom";

import { reportFailure } from "../../components/alerts";
import { kGenres } from "../../records/genres";
import { register as registerAccount } from "../../services/session";
import { messageOf } from "../../utils/messageOf";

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

export default function Register() {
  const navigate = useNavigate();
  const [form, setForm] = useState<RegisterForm>(kEmptyForm);
  const [profileImage, setProfileImage] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);

  function setField<Field extends keyof RegisterForm>(field: Field, value: RegisterForm[Field]) {
    setForm((current) => ({ ...current, [field]: value }));
  }

  function textInput(
    field: TextField,
    placeholder: string,
    type = "text",
    autoComplete?: HTMLInputAutoCompleteAttribute,
  ) {
    return (
      <input
        type={type}
        placeholder={placeholder}
        autoComplete={autoComplete}
        value={form[field]}
        onChange={(event) => setField(field, event.target.value)}
      />
    );
  }

  async function register() {
    if (form.password !== form.repassword) {
      reportFailure("Passwords do not match");
      return;
    }
    setBusy(true);
    try {
      // Artist fields hidden again by unticking keep what was typed into them.
      const outcome = await registerAccount({
        ...form,
        affiliateCode: form.hasAffiliateCode ? form.affiliateCode : null,
        profileImage,
      });
      if (outcome.kind === "pictureRefused") {
        reportFailure(`Bild kann nicht verwendet werden: ${outcome.message}`);
      } else {
        navigate(outcome.welcomesArtist ? "/welcome-artist" : "/profile");
      }
    } catch (failure) {
      reportFailure(messageOf(failure));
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
        {textInput("username", "Username", "text", "username")}
        {textInput("name", "Name")}
        {textInput("email", "E-Mail", "email", "email")}
        {textInput("password", "Password", "password", "new-password")}
        {textInput("repassword", "Re-Enter Password", "password", "new-password")}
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
