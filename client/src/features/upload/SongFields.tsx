import { kGenres } from "../../records/genres";

import type { SongForm, SongFormPatch } from "./songForm";

type TextKey = "title" | "album" | "writtenBy" | "producedBy" | "usedSamples";
type FlagKey = "featured" | "samplesUsed" | "copyrightsDeclared" | "freeForAll" | "explicit";

interface SongFieldsProps {
  form: SongForm;
  onChange: (patch: SongFormPatch) => void;
  /** The single-song form asks for an optional album text; album songs take the album's. */
  withAlbum: boolean;
}

/** The credits of a song, in the order the upload forms show them. */
export function SongFields({ form, onChange, withAlbum }: SongFieldsProps) {
  function text(key: TextKey, label: string, required: boolean) {
    return (
      <label className="upload-field">
        {label}
        <input
          type="text"
          value={form[key]}
          required={required}
          onChange={(event) => onChange({ [key]: event.target.value })}
        />
      </label>
    );
  }

  function check(key: FlagKey | "lyricsOn", label: string) {
    return (
      <label className="upload-check">
        <input
          type="checkbox"
          checked={form[key]}
          onChange={(event) => onChange({ [key]: event.target.checked })}
        />
        {label}
      </label>
    );
  }

  const featuredArtists = Array.isArray(form.featuredArtists)
    ? form.featuredArtists.join(", ")
    : form.featuredArtists;

  return (
    <>
      <label className="upload-field">
        Artist Name
        <input type="text" value={form.artist} readOnly />
      </label>
      {check("featured", "Any Features?")}
      {form.featured && (
        <label className="upload-field">
          Featured Artist(s)
          <input
            type="text"
            value={featuredArtists}
            onChange={(event) => onChange({ featuredArtists: event.target.value })}
          />
        </label>
      )}
      {text("title", "Song Title", true)}
      {withAlbum && text("album", "Album (optional)", false)}
      <label className="upload-field">
        Genre
        <select value={form.genre} onChange={(event) => onChange({ genre: event.target.value })}>
          {kGenres.map((genre) => (
            <option key={genre} value={genre}>
              {genre}
            </option>
          ))}
        </select>
      </label>
      {text("writtenBy", "Written by", true)}
      {text("producedBy", "Produced by", true)}
      {check("samplesUsed", "Uses Samples")}
      {form.samplesUsed && text("usedSamples", "Used Samples", false)}
      {check("copyrightsDeclared", "Copyrights Declared")}
      {check("freeForAll", "Free for All")}
      {check("explicit", "Explicit Content in Song")}
      {check("lyricsOn", "Add Lyrics?")}
      {form.lyricsOn && (
        <textarea
          className="upload-lyrics"
          placeholder="Enter song lyrics..."
          value={form.lyrics}
          onChange={(event) => onChange({ lyrics: event.target.value })}
        />
      )}
    </>
  );
}
