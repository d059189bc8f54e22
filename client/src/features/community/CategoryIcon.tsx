import { Icon } from "../../components/icons";
import type { CategoryIconName } from "../../records/communityProfile";

// Outlines drawn as filled 24-unit paths, like the shared icons.
const kPaths: Record<CategoryIconName, string> = {
  microphone:
    "M12 2a3 3 0 0 1 3 3v6a3 3 0 0 1-6 0V5a3 3 0 0 1 3-3zM6 10h2a4 4 0 0 0 8 0h2a6 6 0 0 1-5 5.9V19h3v2H8v-2h3v-3.1A6 6 0 0 1 6 10z",
  sliders: "M3 6h10v2H3zM17 5h4v4h-4zM15 4h2v6h-2zM3 16h4v2H3zM11 16h10v2H11zM7 14h2v6H7z",
  audioLines: "M2 10h2v4H2zM6 6h2v12H6zM10 3h2v18h-2zM14 7h2v10h-2zM18 9h2v6h-2z",
  briefcase:
    "M9 3h6a2 2 0 0 1 2 2v1h3a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h3V5a2 2 0 0 1 2-2zm0 3h6V5H9zM4 8v4h16V8zm0 6v5h16v-5z",
  drum: "M12 4c5 0 9 1.8 9 4v8c0 2.2-4 4-9 4s-9-1.8-9-4V8c0-2.2 4-4 9-4zm0 2C8 6 5 7.2 5 8s3 2 7 2 7-1.2 7-2-3-2-7-2zM5 11v5c0 .8 2.4 1.8 6 2v-5c-2.4-.1-4.6-.9-6-2zm14 0c-1.4 1.1-3.6 1.9-6 2v5c3.6-.2 6-1.2 6-2z",
  pen: "M17 3l4 4L8 20H4v-4zm0 2.8L6 16.8V18h1.2l11-11z",
  guitar:
    "M19 2l3 3-2 2-1-1-4 4 .5.5a4 4 0 0 1-1.5 5.5c-.6 2.9-3 5-6 5a5 5 0 0 1-5-5c0-3 2.1-5.4 5-6a4 4 0 0 1 5.5-1.5l.5.5 4-4-1-1zM9 13a2 2 0 1 0 2 2 2 2 0 0 0-2-2z",
};

/** The icon of a community category tile. */
export function CategoryIcon({ name }: { name: CategoryIconName }) {
  return (
    <Icon className="community-tile-icon" size="2em">
      <path fillRule="evenodd" d={kPaths[name]} />
    </Icon>
  );
}
