import { type FormEvent, useState } from "react";
import { useNavigate } from "react-router-dom";

import { reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { kDefaultGenre, kGenres } from "../../records/genres";

import { CoverChooser, CoverPreview } from "./CoverChooser";
import { CropStep } from "./CropStep";
import { publishAlbum } from "./publish";
import { UploadProgress } from "./UploadProgress";
import { useArtistName } from "./useArtistName";
import { useCoverPicker } from "./useCoverPicker";

/** Creates an empty album with its name, genre and cover, then opens its add-song view. */
export function UploadAlbum() {
  const { user } = useAuth();
  const navigate = useNavigate();
  const [artist, setArtist] = useState("");
  const [albumName, setAlbumName] = useState("");
  const [genre, setGenre] = useState<string>(kDefaultGenre);
  const [progress, setProgress] = useState(0);
  const picker = useCoverPicker();

  useArtistName(user?.uid, setArtist);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const cover = picker.cover;
    if (!user || !cover) {
      reportFailure("Please provide all fields");
      return;
    }
    try {
      const fields = { albumName, artist, genre };
      const albumID = await publishAlbum(user.uid, fields, cover, setProgress);
      showNotice("Album created! You can now upload songs to it.");
      navigate(`/upload-album/${albumID}/add-song`);
    } catch (error) {
      reportFailure("Album upload failed", { prefix: "❌ Album upload failed:", cause: error });
    }
  }

  if (picker.image !== null) {
    return <CropStep image={picker.image} onUse={picker.use} onCancel={picker.cancel} />;
  }

  return (
    <form className="upload-form" onSubmit={submit}>
      <h2>Upload Album</h2>
      <label className="upload-field">
        Artist Name
        <input type="text" value={artist} readOnly />
      </label>
      <label className="upload-field">
        Album Name
        <input
          type="text"
          value={albumName}
          required
          onChange={(event) => setAlbumName(event.target.value)}
        />
      </label>
      <label className="upload-field">
        Genre
        <select value={genre} onChange={(event) => setGenre(event.target.value)}>
          {kGenres.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <CoverChooser picker={picker} />
      <UploadProgress label="Cover upload" percent={progress} />
      <button type="submit" className="upload-submit">
        Create Album
      </button>
      <CoverPreview address={picker.coverAddress} />
    </form>
  );
}
