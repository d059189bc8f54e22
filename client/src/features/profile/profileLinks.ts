import type { LinkField } from "../../records/user";

/** One of the profile's links to another site, as the page offers it. */
export interface ProfileLink {
  field: LinkField;
  /** The name on the icon and its "Edit …" button. */
  label: string;
  /** The name the prompt asks for. */
  platform: string;
  /** What a bare name or address is appended to. */
  prefix: string;
}

export const kProfileLinks: readonly ProfileLink[] = [
  {
    field: "instagramName",
    label: "Instagram",
    platform: "instagram",
    prefix: "https://www.instagram.com/",
  },
  { field: "tiktokName", label: "TikTok", platform: "tiktok", prefix: "https://www.tiktok.com/@" },
  {
    field: "youtubeLink",
    label: "YouTube",
    platform: "youtube",
    prefix: "https://www.youtube.com/",
  },
  { field: "website", label: "Website", platform: "website", prefix: "https://" },
];

const kWebScheme = /^https?:\/\//i;

/**
 * The address stored for what was typed into a link prompt: empty (or a lone "@") clears the
 * link, an http or https address is kept as typed, anything else is a name (one leading "@"
 * dropped, so TikTok's "/@" is never doubled) or, for the web site, a bare address.
 */
export function linkAddressFor(link: ProfileLink, typed: string): string {
  const trimmed = typed.trim();
  const entry = trimmed.startsWith("@") ? trimmed.slice(1) : trimmed;
  if (entry === "") return "";
  return kWebScheme.test(entry) ? entry : `${link.prefix}${entry}`;
}
