import type { ChangeEvent } from "react";

interface FileChooserProps {
  heading: string;
  button: string;
  accept: string;
  /** The name shown as chosen, or empty. */
  chosen: string;
  onChoose: (file: File) => void;
}

/** A heading, a button that opens the file dialog and the chosen file's name. */
export function FileChooser({ heading, button, accept, chosen, onChoose }: FileChooserProps) {
  function pick(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    // Emptied at once, so choosing the same file again is a new choice.
    event.target.value = "";
    if (file) onChoose(file);
  }

  return (
    <div className="upload-file">
      <span className="upload-file-heading">{heading}</span>
      <label className="upload-file-button">
        {button}
        <input type="file" accept={accept} hidden onChange={pick} />
      </label>
      {chosen !== "" && <span>Chosen: {chosen} ✅</span>}
    </div>
  );
}
