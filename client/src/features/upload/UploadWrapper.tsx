import { useState } from "react";

import { UploadAlbum } from "./UploadAlbum";
import { UploadSong } from "./UploadSong";
import "./Upload.css";

type UploadKind = "song" | "album";

/** "/upload": the switch between the single-song form and the album form. */
export default function UploadWrapper() {
  const [kind, setKind] = useState<UploadKind>("song");

  function option(value: UploadKind, label: string) {
    return (
      <button
        type="button"
        className={kind === value ? "upload-switch-option is-active" : "upload-switch-option"}
        aria-pressed={kind === value}
        onClick={() => setKind(value)}
      >
        {label}
      </button>
    );
  }

  return (
    <div className="upload-page">
      <div className="upload-switch" role="group" aria-label="Upload type">
        {option("song", "Song")}
        {option("album", "Album")}
      </div>
      {/* Only the chosen form is mounted: switching discards the other one's input. */}
      {kind === "song" ? <UploadSong /> : <UploadAlbum />}
    </div>
  );
}
