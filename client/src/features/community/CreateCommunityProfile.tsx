import { type FormEvent, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import {
  extraFieldsOf,
  kCommunityLanguages,
  profileRecordOf,
} from "../../records/communityProfile";
import { uploadCommunityPicture, writeProfile } from "../../services/community";

import "./Community.css";

/** The profile form of a category; saving replaces the profile and opens the swipe view. */
export default function CreateCommunityProfile() {
  const { category = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const extra = extraFieldsOf(category);
  const [name, setName] = useState("");
  const [birthdate, setBirthdate] = useState("");
  const [location, setLocation] = useState("");
  const [genres, setGenres] = useState("");
  const [credits, setCredits] = useState("");
  const [manages, setManages] = useState("");
  const [languages, setLanguages] = useState<string[]>([]);
  const [picture, setPicture] = useState<File | null>(null);
  const [saving, setSaving] = useState(false);

  function toggleLanguage(language: string) {
    setLanguages((chosen) =>
      chosen.includes(language)
        ? chosen.filter((name) => name !== language)
        : [...chosen, language],
    );
  }

  async function save(event: FormEvent) {
    event.preventDefault();
    if (uid === null || saving) return;
    setSaving(true);
    try {
      // A failed upload stops the save: the form stays as filled.
      const pictureURL = picture ? await uploadCommunityPicture(uid, picture) : null;
      const input = {
        uid,
        category,
        name,
        birthdate,
        location,
        genres,
        credits,
        manages,
        languages,
      };
      await writeProfile(profileRecordOf(input, pictureURL));
      navigate(`/communities/${category}`);
    } catch (error) {
      console.error("❌ Error saving the community profile:", error);
      setSaving(false);
    }
  }

  return (
    <div className="community profile-form-page">
      <button type="button" className="community-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <form className="profile-form" onSubmit={(event) => void save(event)}>
        <h1>{`Create ${category} Profile`}</h1>
        <input
          type="text"
          placeholder="Name"
          aria-label="Name"
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <input
          type="date"
          aria-label="Birthdate"
          value={birthdate}
          onChange={(event) => setBirthdate(event.target.value)}
        />
        <input
          type="text"
          placeholder="Location"
          aria-label="Location"
          value={location}
          onChange={(event) => setLocation(event.target.value)}
        />
        <input
          type="text"
          placeholder="Genres (comma separated)"
          aria-label="Genres (comma separated)"
          value={genres}
          onChange={(event) => setGenres(event.target.value)}
        />
        {extra.includes("credits") && (
          <textarea
            placeholder="Credits"
            aria-label="Credits"
            value={credits}
            onChange={(event) => setCredits(event.target.value)}
          />
        )}
        {extra.includes("manages") && (
          <textarea
            placeholder="Managed Artists"
            aria-label="Managed Artists"
            value={manages}
            onChange={(event) => setManages(event.target.value)}
          />
        )}
        {extra.includes("languages") && (
          <div className="profile-form-languages">
            {kCommunityLanguages.map((language) => (
              <button
                key={language}
                type="button"
                aria-pressed={languages.includes(language)}
                onClick={() => toggleLanguage(language)}
              >
                {language}
              </button>
            ))}
          </div>
        )}
        <input
          type="file"
          accept="image/*"
          aria-label="Picture"
          onChange={(event) => setPicture(event.target.files?.[0] ?? null)}
        />
        <button type="submit" disabled={saving}>
          Save Profile
        </button>
      </form>
    </div>
  );
}
