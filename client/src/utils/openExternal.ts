import { invokeHost, isInsideHost } from "./hostBridge";

// Only addresses the system can hand to a browser, mail or telephone application; anything
// else (javascript:, data:, file:) could run in the page's name and is never opened.
const kOpenableSchemes = new Set(["http:", "https:", "mailto:", "tel:"]);

function isOpenable(url: string): boolean {
  try {
    return kOpenableSchemes.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

function openInNewTab(url: string): void {
  window.open(url, "_blank", "noopener,noreferrer");
}

/**
 * Opens a link outside the app: with the system's default handler inside the desktop host,
 * in a new browser tab elsewhere, and in a new tab when the host refuses or fails.
 */
export async function openExternal(url: string): Promise<void> {
  if (!isOpenable(url)) {
    console.error("Error opening external link:", new Error(`refused address: ${url}`));
    return;
  }
  try {
    if (isInsideHost()) {
      await invokeHost("plugin:shell|open", { path: url });
    } else {
      openInNewTab(url);
    }
  } catch (error) {
    console.error("Error opening external link:", error);
    openInNewTab(url);
  }
}
