import { useState } from "react";
import Cropper from "react-easy-crop";

import type { PixelCrop } from "../../utils/getCroppedImg";

interface CropStepProps {
  image: string;
  onUse: (area: PixelCrop) => Promise<void>;
  onCancel: () => void;
}

/** The square cut of a chosen cover: pan and zoom over the picture, then use or cancel. */
export function CropStep({ image, onUse, onCancel }: CropStepProps) {
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<PixelCrop | null>(null);
  // One cut at a time: the image check takes a moment.
  const [cutting, setCutting] = useState(false);

  function use() {
    if (area === null) return;
    setCutting(true);
    void onUse(area).finally(() => setCutting(false));
  }

  return (
    <div className="crop-step">
      <div className="crop-step-area" data-testid="crop-area">
        <Cropper
          image={image}
          crop={crop}
          zoom={zoom}
          aspect={1}
          onCropChange={setCrop}
          onZoomChange={setZoom}
          onCropComplete={(_, pixels) => setArea(pixels)}
        />
      </div>
      <div className="crop-step-actions">
        <button type="button" disabled={area === null || cutting} onClick={use}>
          Crop & Use
        </button>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
