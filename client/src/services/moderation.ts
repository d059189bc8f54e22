import type { ServiceAnswer } from "@lyravine/sdk";

import { app } from "../backend";

export const kRejectionText = "Dieses Bild scheint unangemessene Inhalte zu enthalten.";
const kCheckFailedText = "Die Bildprüfung ist fehlgeschlagen.";
const kNoVerdictText = "Die Bildprüfung hat kein Ergebnis geliefert.";

/** Compared with a label's whole description: "Kitchen knife" or "Guns" must not match. */
const kBlockedLabels = new Set(["gun", "weapon", "firearm", "knife"]);

/** The platform service answers in the hosted image-annotation API's shape. */
const kAnnotatePath = "/v1/images:annotate";

interface AnnotateAnswer {
  error?: { message?: unknown };
  message?: unknown;
  responses?: {
    error?: { message?: unknown };
    safeSearchAnnotation?: { adult?: unknown; violence?: unknown };
    labelAnnotations?: { description?: unknown }[];
  }[];
}

function messageOf(error: { message?: unknown } | undefined): string | null {
  return typeof error?.message === "string" && error.message !== "" ? error.message : null;
}

/**
 * Decides on a parsed answer: true when the picture may be used, otherwise throws with the
 * text the caller shows. Anything unexpected is a failure, so a broken answer never lets a
 * picture through.
 */
export function verdictOf(answer: unknown): true {
  if (typeof answer !== "object" || answer === null) throw new Error(kNoVerdictText);
  const { error, responses } = answer as AnnotateAnswer;
  if (error !== undefined) throw new Error(messageOf(error) ?? kCheckFailedText);
  const first = Array.isArray(responses) ? responses[0] : undefined;
  const imageError = messageOf(first?.error);
  if (imageError !== null) throw new Error(imageError);
  const safeSearch = first?.safeSearchAnnotation;
  if (typeof safeSearch !== "object" || safeSearch === null) throw new Error(kNoVerdictText);
  const labels = Array.isArray(first?.labelAnnotations) ? first.labelAnnotations : [];
  const blockedLabel = labels.some(
    (label) =>
      typeof label?.description === "string" && kBlockedLabels.has(label.description.toLowerCase()),
  );
  if (
    safeSearch.adult === "VERY_LIKELY" ||
    safeSearch.violence === "LIKELY" ||
    safeSearch.violence === "VERY_LIKELY" ||
    blockedLabel
  ) {
    throw new Error(kRejectionText);
  }
  return true;
}

/** The file's bytes in Base64: its data address without the part up to the first comma. */
function base64Of(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const address = typeof reader.result === "string" ? reader.result : "";
      resolve(address.slice(address.indexOf(",") + 1));
    };
    reader.onerror = () => reject(new Error(kCheckFailedText));
    reader.readAsDataURL(file);
  });
}

/**
 * Checks a picture before it becomes public. The request goes to our own service with the
 * user's ID token, so no image-service key ever ships in the bundle.
 */
export async function analyzeImageWithVisionAPI(file: Blob): Promise<true> {
  const content = await base64Of(file);
  const body = JSON.stringify({
    requests: [
      {
        image: { content },
        features: [{ type: "SAFE_SEARCH_DETECTION" }, { type: "LABEL_DETECTION" }],
      },
    ],
  });
  let reply: ServiceAnswer;
  try {
    reply = await app.exchange(kAnnotatePath, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body,
    });
  } catch (cause) {
    console.error("Image check request failed:", cause);
    throw new Error(kCheckFailedText);
  }
  // No body, or one that is not JSON, is no answer at all.
  if (reply.body === undefined) throw new Error(kCheckFailedText);
  if (!reply.ok) {
    const { error, message } = (reply.body ?? {}) as AnnotateAnswer;
    throw new Error(messageOf(error) ?? messageOf({ message }) ?? kCheckFailedText);
  }
  return verdictOf(reply.body);
}
