/** What the sidebar knows of the person: signed in, and whether the user record says artist. */
export interface SidebarUser {
  uid: string;
  isArtist: boolean;
}

type Audience = "everyone" | "signedIn" | "artist";

export interface SidebarEntry {
  label: string;
  route: string;
}

export interface SidebarSection {
  title: string;
  entries: SidebarEntry[];
}

const kNavigation: { title: string; entries: (SidebarEntry & { audience: Audience })[] }[] = [
  {
    title: "Discover",
    entries: [
      { label: "Feed", route: "/feed", audience: "signedIn" },
      { label: "Explore", route: "/explore", audience: "everyone" },
    ],
  },
  {
    title: "Library",
    entries: [{ label: "Playlists", route: "/playlists", audience: "signedIn" }],
  },
  {
    title: "Social",
    entries: [
      { label: "Listening Parties", route: "/parties", audience: "signedIn" },
      { label: "Broadcasts", route: "/broadcasts", audience: "signedIn" },
      { label: "Communities", route: "/communities", audience: "signedIn" },
    ],
  },
  {
    title: "You",
    entries: [
      { label: "Profile", route: "/profile", audience: "signedIn" },
      { label: "Settings", route: "/settings", audience: "signedIn" },
    ],
  },
  {
    title: "Artist",
    entries: [
      { label: "Notifications", route: "/notifications", audience: "artist" },
      { label: "Requests", route: "/requests", audience: "artist" },
      { label: "Upload", route: "/upload", audience: "artist" },
      { label: "Tour Dates", route: "/my-tour-dates", audience: "artist" },
      { label: "Dashboard", route: "/artist-dashboard", audience: "artist" },
    ],
  },
];

function reaches(audience: Audience, user: SidebarUser | null): boolean {
  if (audience === "everyone") return true;
  if (audience === "signedIn") return user !== null;
  return user?.isArtist === true;
}

/** The sections and entries shown to `user` (null: signed out); empty sections are left out. */
export function sidebarSections(user: SidebarUser | null): SidebarSection[] {
  return kNavigation
    .map(({ title, entries }) => ({
      title,
      entries: entries
        .filter((entry) => reaches(entry.audience, user))
        .map(({ label, route }) => ({ label, route })),
    }))
    .filter((section) => section.entries.length > 0);
}
