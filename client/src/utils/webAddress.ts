// Links that other people typed (ticket shops, order links, donation pages, social profiles)
// are opened in the system browser; only web addresses may pass, never javascript:, data: or
// mailto:, which would run or send something in the user's name.

export type WebAddress = { ok: true; url: string } | { ok: false; reason: string };

export interface WebAddressOptions {
  /** Refuse plain http (donation pages carry payment details). */
  httpsOnly?: boolean;
}

// A scheme is letters before a colon; a colon followed by a digit is a port of a bare address.
const kSchemePrefix = /^([a-z][a-z0-9+.-]*):(?!\d)/i;

/**
 * The address to open for what someone typed: trimmed, "https://" put in front of a bare
 * address, and refused unless it is a web address with a host.
 */
export function toWebAddress(typed: string, options: WebAddressOptions = {}): WebAddress {
  const trimmed = typed.trim();
  if (trimmed === "") return { ok: false, reason: "The link is empty." };
  const scheme = kSchemePrefix.exec(trimmed)?.[1]?.toLowerCase();
  const allowed = options.httpsOnly ? ["https"] : ["http", "https"];
  if (scheme !== undefined && !allowed.includes(scheme)) {
    return { ok: false, reason: `Links starting with "${scheme}:" are not opened.` };
  }
  const candidate = scheme === undefined ? `https://${trimmed}` : trimmed;
  try {
    const url = new URL(candidate);
    if (url.hostname === "") throw new Error("no host");
    return { ok: true, url: url.href };
  } catch {
    return { ok: false, reason: `"${trimmed}" is not a web address.` };
  }
}
