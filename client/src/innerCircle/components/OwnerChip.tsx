interface OwnerChipProps {
  label: string;
  accent: string;
  onClick: () => void;
}

/** A small pill for every owner action, in the hub's accent. */
export function OwnerChip({ label, accent, onClick }: OwnerChipProps) {
  return (
    <button
      type="button"
      className="ic-owner-chip"
      style={{ borderColor: accent, color: accent }}
      onClick={(event) => {
        // The chip sits on cards that react to clicks themselves.
        event.stopPropagation();
        onClick();
      }}
    >
      {label}
    </button>
  );
}
