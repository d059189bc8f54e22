// What each notification kind shows in the overview and what a click on one of its rows does.
import type { ReactNode } from "react";

import { Icon } from "../../components/icons";
import type { NotificationTag } from "../../records/notification";

/** A row of the tag list: play the named song, open the sender's profile, or nothing. */
export type NotificationClick = "playSong" | "openSender" | "none";

interface NotificationKind {
  label: string;
  icon: ReactNode;
  click: NotificationClick;
}

function KindIcon({ children }: { children: ReactNode }) {
  return (
    <Icon className="notification-kind-icon" size="24">
      {children}
    </Icon>
  );
}

const kKinds: Record<NotificationTag, NotificationKind> = {
  0: {
    label: "Liked your Song.",
    icon: (
      <KindIcon>
        <path d="M12 3v10.6A4 4 0 1 0 14 17V7h5V3z" />
      </KindIcon>
    ),
    click: "playSong",
  },
  1: {
    label: "Follows you.",
    icon: (
      <KindIcon>
        <path d="M9 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8zm7 0a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM9 13c-4 0-7 2-7 4.5V20h14v-2.5C16 15 13 13 9 13zm7 0c-.5 0-1 0-1.4.1 1.5 1 2.4 2.5 2.4 4.4V20h5v-2.5c0-2.5-2.7-4.5-6-4.5z" />
      </KindIcon>
    ),
    click: "openSender",
  },
  2: {
    label: "Added Song to Playlist.",
    icon: (
      <KindIcon>
        <path d="M6 2h8l6 6v14H6zm7 1.5V9h5.5zM8 12v2h8v-2zm0 4v2h8v-2z" />
      </KindIcon>
    ),
    click: "none",
  },
  3: {
    label: "Is now a Fan.",
    icon: (
      <KindIcon>
        <path d="m12 2 3 6.3 7 .9-5.1 4.8 1.3 6.9L12 17.6 5.8 21l1.3-6.9L2 9.2l7-.9z" />
      </KindIcon>
    ),
    click: "none",
  },
  4: {
    label: "Will attend your Concert.",
    icon: (
      <KindIcon>
        <path d="M12 14a3 3 0 0 0 3-3V5a3 3 0 0 0-6 0v6a3 3 0 0 0 3 3zm5-3a5 5 0 0 1-10 0H5a7 7 0 0 0 6 6.9V21h2v-3.1a7 7 0 0 0 6-6.9z" />
      </KindIcon>
    ),
    click: "openSender",
  },
  5: {
    label: "Bought a Ticket.",
    icon: (
      <KindIcon>
        <path d="M2 5h20v14H2zm2 2v2h16V7zm0 5v5h16v-5zm2 2h5v1.5H6z" />
      </KindIcon>
    ),
    click: "none",
  },
  6: {
    label: "Sent you a Booking Request.",
    icon: (
      <KindIcon>
        <path d="M2 4h7a3 3 0 0 1 3 3 3 3 0 0 1 3-3h7v15h-7a2 2 0 0 0-2 2h-2a2 2 0 0 0-2-2H2zm2 2v11h5c.7 0 1.4.2 2 .5V7a1 1 0 0 0-1-1zm16 0h-6a1 1 0 0 0-1 1v10.5c.6-.3 1.3-.5 2-.5h5z" />
      </KindIcon>
    ),
    click: "openSender",
  },
};

export function notificationKind(tag: NotificationTag): NotificationKind {
  return kKinds[tag];
}
