import type { MouseEvent } from "react";

export interface MenuEntry {
  label: string;
  run(): void;
}

interface PopupMenuProps {
  /** The accessible name of the "⋯" button. */
  label: string;
  open: boolean;
  onOpenChange(open: boolean): void;
  entries: readonly MenuEntry[];
}

/** Clicks inside a menu stay there: a menu inside a track row must not start the song. */
function keepInside(event: MouseEvent): void {
  event.stopPropagation();
}

/**
 * A "⋯" button with its list of entries. A click beside the open list closes it and leaves the
 * page as it was; each entry decides itself whether the menu closes.
 */
export function PopupMenu({ label, open, onOpenChange, entries }: PopupMenuProps) {
  return (
    <div className="popup-menu" onClick={keepInside}>
      <button
        type="button"
        className="popup-menu-button"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        ⋯
      </button>
      {open && (
        <>
          <div className="popup-menu-backdrop" onClick={() => onOpenChange(false)} />
          <div className="popup-menu-list" role="menu" aria-label={label}>
            {entries.map((entry) => (
              <button key={entry.label} type="button" role="menuitem" onClick={entry.run}>
                {entry.label}
              </button>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
