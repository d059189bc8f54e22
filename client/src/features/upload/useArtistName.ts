import { useLoad } from "../../hooks/useLoad";
import { readUser } from "../../services/users";

/** The record's `artistName`, or undefined when it could not be read. */
async function readArtistName(uid: string): Promise<string | undefined> {
  try {
    return (await readUser(uid))?.artistName ?? "";
  } catch (error) {
    console.error("❌ Artist name could not be read:", error);
    return undefined;
  }
}

/** Reads the user record once and hands over its `artistName`, or empty. */
export function useArtistName(uid: string | undefined, onName: (name: string) => void): void {
  useLoad(
    uid || null,
    () => readArtistName(uid ?? ""),
    (name) => {
      if (name !== undefined) onName(name);
    },
  );
}
