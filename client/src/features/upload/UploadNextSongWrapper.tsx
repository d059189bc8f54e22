import { useParams } from "react-router-dom";

import { UploadNextSong } from "./UploadNextSong";
import "./Upload.css";

/** "/upload-album/:albumID/add-song": the add-song form for the album in the address. */
export default function UploadNextSongWrapper() {
  const { albumID = "" } = useParams();
  return (
    <div className="upload-page">
      <UploadNextSong key={albumID} albumID={albumID} />
    </div>
  );
}
