/**
 * Starts writing `text` to the clipboard. Call it inside the click, before awaiting anything:
 * the web view allows clipboard writes only during the user's gesture. A missing clipboard
 * rejects like a refused write.
 */
export function startClipboardWrite(text: string): Promise<void> {
  try {
    return navigator.clipboard.writeText(text);
  } catch (error) {
    return Promise.reject(error);
  }
}
