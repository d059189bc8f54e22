import { getDownloadURL, ref, uploadBytes } from "@lyravine/sdk";

import { storage } from "../backend";

/** Uploads the file to `path` and answers its download address. */
export async function uploadImageToStorage(file: Blob, path: string): Promise<string> {
  const result = await uploadBytes(ref(storage, path), file);
  return getDownloadURL(result.ref);
}
