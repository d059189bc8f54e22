import { uploadFile } from "./storage";

/** Uploads the user's profile picture; answers its download address. */
export function uploadProfileImage(uid: string, picture: Blob): Promise<string> {
  return uploadFile(picture, `profileImages/${uid}.jpg`);
}
