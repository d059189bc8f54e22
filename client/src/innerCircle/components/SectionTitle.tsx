import type { ReactNode } from "react";

interface SectionTitleProps {
  title: string;
  accent: string;
  /** Owner controls, shown on the right. */
  children?: ReactNode;
}

/** A short accent bar, the title, and the owner's controls on the right. */
export function SectionTitle({ title, accent, children }: SectionTitleProps) {
  return (
    <div className="ic-section-title">
      <span className="ic-section-bar" style={{ background: accent }} />
      <h2>{title}</h2>
      <div className="ic-section-controls">{children}</div>
    </div>
  );
}
