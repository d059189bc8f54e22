// Icons drawn as SVG: symbol characters such as ⏮ or 🗑 are missing from many system fonts
// and would show as empty boxes.
import type { ReactNode } from "react";

interface IconProps {
  children: ReactNode;
  className?: string;
  /** Width and height: the text's size unless a view draws the icon larger. */
  size?: string;
}

/** One icon: the paths of a 24-unit square drawn in the text colour. */
export function Icon({ children, className = "icon", size = "1em" }: IconProps) {
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="currentColor"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export function PlayIcon() {
  return (
    <Icon>
      <path d="M8 5v14l11-7z" />
    </Icon>
  );
}

export function PauseIcon() {
  return (
    <Icon>
      <path d="M6 5h4v14H6zM14 5h4v14h-4z" />
    </Icon>
  );
}

export function PreviousIcon() {
  return (
    <Icon>
      <path d="M6 5h2v14H6zM20 5v14L9 12z" />
    </Icon>
  );
}

export function NextIcon() {
  return (
    <Icon>
      <path d="M16 5h2v14h-2zM4 5v14l11-7z" />
    </Icon>
  );
}

export function TrashIcon() {
  return (
    <Icon>
      <path d="M9 3h6l1 2h4v2H4V5h4zM6 9h12l-1 12H7z" />
    </Icon>
  );
}

export function CloseIcon() {
  return (
    <Icon>
      <path d="M6.4 5 12 10.6 17.6 5 19 6.4 13.4 12l5.6 5.6-1.4 1.4-5.6-5.6L6.4 19 5 17.6l5.6-5.6L5 6.4z" />
    </Icon>
  );
}

export function ChevronDownIcon() {
  return (
    <Icon>
      <path d="M5.4 8 12 14.6 18.6 8 20 9.4l-8 8-8-8z" />
    </Icon>
  );
}

export function MoreIcon() {
  return (
    <Icon>
      <path d="M4 10h4v4H4zM10 10h4v4h-4zM16 10h4v4h-4z" />
    </Icon>
  );
}
