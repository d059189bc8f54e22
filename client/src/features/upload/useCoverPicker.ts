import { useState } from "react";

import { reportFailure } from "../../components/alerts";
import { analyzeImageWithVisionAPI } from "../../services/moderation";
import { getCroppedImg, type PixelCrop } from "../../utils/getCroppedImg";
import { messageOf } from "../../utils/messageOf";

export const kCoverRejected = "❌ Coverbild abgelehnt: ";

export interface CoverPicker {
  /** The chosen picture as a data address while the crop step is open, else null. */
  image: string | null;
  /** The cut and checked cover, "cover.jpg". */
  cover: File | null;
  /** An address that shows `cover`, or empty. */
  coverAddress: string;
  choose: (file: File) => void;
  use: (area: PixelCrop) => Promise<void>;
  /** Clears the chosen picture and the cover; also the reset after an upload. */
  cancel: () => void;
}

function dataAddressOf(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("the picture could not be read"));
    reader.readAsDataURL(file);
  });
}

/** The cover's way through choosing, cutting and the image check. */
export function useCoverPicker(): CoverPicker {
  const [image, setImage] = useState<string | null>(null);
  const [cut, setCut] = useState<{ cover: File; address: string } | null>(null);

  function choose(file: File) {
    dataAddressOf(file).then(setImage, (error: unknown) => {
      console.error("❌ Cover could not be read:", error);
    });
  }

  async function use(area: PixelCrop) {
    if (image === null) return;
    let cover: File;
    let address: string;
    try {
      const blob = await getCroppedImg(image, area);
      cover = new File([blob], "cover.jpg", { type: "image/jpeg" });
      // A data address needs no releasing, whatever happens to the view.
      address = await dataAddressOf(cover);
    } catch (error) {
      console.error("❌ Cover could not be cut:", error);
      cancel();
      return;
    }
    try {
      await analyzeImageWithVisionAPI(cover);
      setCut({ cover, address });
    } catch (error) {
      reportFailure(kCoverRejected + messageOf(error));
      setCut(null);
    }
    setImage(null);
  }

  function cancel() {
    setImage(null);
    setCut(null);
  }

  return {
    image,
    cover: cut?.cover ?? null,
    coverAddress: cut?.address ?? "",
    choose,
    use,
    cancel,
  };
}
