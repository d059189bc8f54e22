/** Two different 1×1 PNG pictures: the image check fingerprints bytes, so they differ. */
const kRedPixel =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
const kBluePixel =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC";

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  return Uint8Array.from(Buffer.from(base64, "base64"));
}

export const kCleanPicture = bytesOf(kRedPixel);
export const kRecordedPicture = bytesOf(kBluePixel);

export function pictureFile(bytes: Uint8Array<ArrayBuffer>, name = "me.png"): File {
  return new File([bytes], name, { type: "image/png" });
}
