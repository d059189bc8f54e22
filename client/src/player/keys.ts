import type { PlayerState } from "./AudioPlayerService";
import { mustStop } from "./previewLimit";

export interface KeyControls {
  getState(): PlayerState;
  togglePlay(): void;
  skipNext(): void;
  skipPrevious(): void;
}

const kEditable =
  '[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]';

/** Keys typed into a field, a check box, a slider, a list or editable content stay theirs. */
export function ownsKeys(element: Element | null): boolean {
  if (!element) return false;
  if (["INPUT", "TEXTAREA", "SELECT"].includes(element.tagName)) return true;
  if (element instanceof HTMLElement && element.isContentEditable) return true;
  // Also asked of the markup, for engines that do not compute `isContentEditable`.
  return element.closest(kEditable) !== null;
}

let spaceClaims = 0;

/**
 * Lets a view that plays audio of its own take Space from the player until the answered
 * function is called, so one key press never drives two players.
 */
export function claimSpaceKey(): () => void {
  spaceClaims += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    spaceClaims -= 1;
  };
}

/** Space toggles, the arrows skip; answers whether the key was the player's. */
export function handlePlayerKey(event: KeyboardEvent, controls: KeyControls): boolean {
  if (ownsKeys(document.activeElement)) return false;
  switch (event.code) {
    case "Space": {
      if (spaceClaims > 0) return false;
      event.preventDefault();
      const { currentSong, isFan, currentTime } = controls.getState();
      if (currentSong && mustStop(currentTime, isFan)) return true;
      controls.togglePlay();
      return true;
    }
    case "ArrowRight":
      event.preventDefault();
      controls.skipNext();
      return true;
    case "ArrowLeft":
      event.preventDefault();
      controls.skipPrevious();
      return true;
    default:
      return false;
  }
}

/** One listener on the window for the page's life; answers the function that removes it. */
export function listenForPlayerKeys(target: Window, controls: KeyControls): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    handlePlayerKey(event, controls);
  };
  target.addEventListener("keydown", onKeyDown);
  return () => target.removeEventListener("keydown", onKeyDown);
}
