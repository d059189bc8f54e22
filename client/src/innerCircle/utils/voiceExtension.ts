/**
 * The extension a voice note is stored under: what follows the file name's last dot, the whole
 * name when it has no dot, and "m4a" when there is no name.
 */
export function voiceExtensionOf(fileName: string | null | undefined): string {
  if (!fileName) return "m4a";
  return fileName.slice(fileName.lastIndexOf(".") + 1);
}
