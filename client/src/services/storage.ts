import { getDownloadURL, ref, uploadBytes, uploadBytesResumable } from "@lyravine/sdk";

import { storage } from "../backend";

// The generic upload steps of the record services; each service builds its own objects' paths,
// so no view ever names a storage path.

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

/**
 * Uploads the file to `path` in one request and answers its download address; the object is
 * labelled with `contentType` when given, else with the file's own type.
 */
export async function uploadFile(file: Blob, path: string, contentType?: string): Promise<string> {
  const result = await uploadBytes(ref(storage, path), file, contentType ? { contentType } : {});
  return getDownloadURL(result.ref);
}
