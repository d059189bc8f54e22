import { FileChooser } from "./FileChooser";
import type { CoverPicker } from "./useCoverPicker";

/** "Choose Cover" for JPEG pictures; the chosen picture goes on to the crop step. */
export function CoverChooser({ picker }: { picker: CoverPicker }) {
  return (
    <FileChooser
      heading="Cover Image (.jpg)"
      button="Choose Cover"
      accept="image/jpeg"
      chosen={picker.cover?.name ?? ""}
      onChoose={picker.choose}
    />
  );
}

/** The cut cover at 150 × 150 under "Cover:". */
export function CoverPreview({ address }: { address: string }) {
  if (address === "") return null;
  return (
    <div className="upload-cover-preview">
      <span>Cover:</span>
      <img src={address} alt="Cover" width={150} height={150} />
    </div>
  );
}
