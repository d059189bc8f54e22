import { getGrantedURL, isDownloadURL, ref } from "@lyravine/sdk";

import { storage } from "../../backend";

/**
 * The address an element shows Inner Circle media from. Such media opens only to the artist and
 * premium fans, and an element cannot send the user's credentials, so the service grants the
 * signed-in user a short-lived address; anything that is not one of the service's objects shows
 * from its stored address.
 */
export async function premiumMediaAddress(url: string): Promise<string> {
  return isDownloadURL(url) ? getGrantedURL(ref(storage, url)) : url;
}
