import { getDownloadURL, ref, uploadBytesResumable } from "@lyravine/sdk";

import { storage } from "../backend";

/**
 * Uploads in resumable chunks, reporting progress in percent (0 to 100), and answers the
 * object's download address.
 */
export async function uploadResumable(
  file: Blob,
  path: string,
  onProgress?: (percent: number) => void,
): Promise<string> {
  const task = uploadBytesResumable(ref(storage, path), file);
  if (onProgress) {
    task.on("state_changed", ({ bytesTransferred, totalBytes }) => {
      onProgress(totalBytes > 0 ? (bytesTransferred / totalBytes) * 100 : 100);
    });
  }
  const done = await task;
  return getDownloadURL(done.ref);
}
