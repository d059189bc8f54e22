/** A rectangle in pixels of the source image. */
export interface PixelCrop {
  x: number;
  y: number;
  width: number;
  height: number;
}

function loadImage(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = (error) =>
      reject(error instanceof Event ? new Error("image did not load") : error);
    image.src = address;
  });
}

/**
 * Cuts the rectangle out of the image at scale 1, so the JPEG has the rectangle's pixel size,
 * encoded at the platform's default quality.
 */
export async function getCroppedImg(address: string, crop: PixelCrop): Promise<Blob> {
  const image = await loadImage(address);
  const surface = document.createElement("canvas");
  surface.width = crop.width;
  surface.height = crop.height;
  const context = surface.getContext("2d");
  if (!context) throw new Error("no drawing surface");
  context.drawImage(image, crop.x, crop.y, crop.width, crop.height, 0, 0, crop.width, crop.height);
  return new Promise((resolve, reject) => {
    surface.toBlob(
      (blob) => (blob ? resolve(blob) : reject(new Error("the cut is empty"))),
      "image/jpeg",
    );
  });
}
