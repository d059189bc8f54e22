// The profile's own icons, drawn as SVG in the text colour like the shared ones.
import { Icon } from "../../components/icons";
import type { LinkField } from "../../records/user";

export function BookmarkIcon({ filled }: { filled: boolean }) {
  return (
    <Icon>
      {filled ? (
        <path d="M6 3h12v18l-6-4-6 4z" />
      ) : (
        <path d="M6 3h12v18l-6-4-6 4zm2 2v12.3l4-2.7 4 2.7V5z" />
      )}
    </Icon>
  );
}

const kLinkIconPaths: Record<LinkField, string> = {
  instagramName:
    "M7 3h10a4 4 0 0 1 4 4v10a4 4 0 0 1-4 4H7a4 4 0 0 1-4-4V7a4 4 0 0 1 4-4zm0 2a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2zm5 3a4 4 0 1 1 0 8 4 4 0 0 1 0-8zm0 2a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm5-3.5a1 1 0 1 1 0 2 1 1 0 0 1 0-2z",
  tiktokName: "M13 3h3a4 4 0 0 0 4 4v3a7 7 0 0 1-4-1.3V15a6 6 0 1 1-6-6v3a3 3 0 1 0 3 3z",
  youtubeLink: "M4 6h16a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2zm6 3v6l5-3z",
  website:
    "M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm-1.9 2.2A8 8 0 0 0 4.1 11h3.9c.1-2.5.8-4.9 2.1-6.8zm3.8 0c1.3 1.9 2 4.3 2.1 6.8h3.9a8 8 0 0 0-6-6.8zM10 11h4c-.1-2.3-.8-4.4-2-6-1.2 1.6-1.9 3.7-2 6zm-5.9 2a8 8 0 0 0 6 6.8c-1.3-1.9-2-4.3-2.1-6.8zm5.9 0c.1 2.3.8 4.4 2 6 1.2-1.6 1.9-3.7 2-6zm6 0c-.1 2.5-.8 4.9-2.1 6.8a8 8 0 0 0 6-6.8z",
};

export function LinkIcon({ field }: { field: LinkField }) {
  return (
    <Icon size="1.6em">
      <path d={kLinkIconPaths[field]} />
    </Icon>
  );
}
