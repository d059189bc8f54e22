import confetti from "canvas-confetti";
import { useEffect, useRef } from "react";

import "./UploadSuccessModal.css";

interface UploadSuccessModalProps {
  songTitle: string;
  coverURL: string;
  artist: string;
  album: string;
  onClose: () => void;
}

/** Drawn above the dimmed overlay, so the burst is seen. */
const kConfettiLayer = 1100;

/** The dialog after a successful upload; it opens with one confetti burst. */
export function UploadSuccessModal({
  songTitle,
  coverURL,
  artist,
  album,
  onClose,
}: UploadSuccessModalProps) {
  const burst = useRef(false);

  useEffect(() => {
    // Once per dialog, even when effects run twice in development.
    if (burst.current) return;
    burst.current = true;
    void confetti({
      particleCount: 150,
      spread: 100,
      origin: { x: 0.5, y: 0.6 },
      zIndex: kConfettiLayer,
    });
  }, []);

  return (
    <div className="upload-success-overlay">
      <div
        className="upload-success"
        role="dialog"
        aria-modal="true"
        aria-labelledby="upload-success-heading"
      >
        <h2 id="upload-success-heading">Upload Successful</h2>
        <p>Good luck with {songTitle}!</p>
        <img src={coverURL} alt="Cover" width={200} height={200} />
        <dl>
          <dt>Title:</dt>
          <dd>{songTitle}</dd>
          <dt>Artist:</dt>
          <dd>{artist}</dd>
          <dt>Album:</dt>
          <dd>{album === "" ? "—" : album}</dd>
        </dl>
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
    </div>
  );
}
