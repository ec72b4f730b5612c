import type { ReactNode } from 'react';
import type { DisplayTone } from '../weather/metarDisplayUtils';

/** A small spinner with its text. */
export function InlineSpinner({ label }: { label: string }) {
  return (
    <div className="nv-apt-spinner" role="status" aria-live="polite">
      <span className="nv-apt-spinner__wheel" aria-hidden="true" />
      <span>{label}</span>
    </div>
  );
}

/** A coloured badge. */
export function ToneBadge({ tone, children, title }: { tone: DisplayTone; children: ReactNode; title?: string }) {
  return (
    <span className={`nv-apt-badge nv-apt-badge--${tone}`} title={title}>
      {children}
    </span>
  );
}

/** The text shown where a list or a tab has nothing. */
export function EmptyState({ children }: { children: ReactNode }) {
  return <p className="nv-apt-empty">{children}</p>;
}
