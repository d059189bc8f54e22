import { reportFailure } from "../../components/alerts";

import { FileChooser } from "./FileChooser";
import { isAudioTooLarge, kAudioTooLarge } from "./songForm";

const kAudioTypes = "audio/mpeg,audio/mp4,audio/x-m4a,audio/wav,audio/x-wav,.mp3,.m4a,.wav";

interface AudioChooserProps {
  audio: File | null;
  onChoose: (file: File) => void;
}

/** The audio chooser: a file over 20 MiB is refused and the previous choice stays. */
export function AudioChooser({ audio, onChoose }: AudioChooserProps) {
  function choose(file: File) {
    if (isAudioTooLarge(file)) {
      reportFailure(kAudioTooLarge);
      return;
    }
    onChoose(file);
  }

  return (
    <FileChooser
      heading="Audio File (.mp3, .m4a or .wav)"
      button="Choose Audio"
      accept={kAudioTypes}
      chosen={audio?.name ?? ""}
      onChoose={choose}
    />
  );
}
