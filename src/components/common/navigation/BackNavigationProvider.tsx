import type { ReactNode } from 'react';

/** Wraps the application for the platform back button; the back handling arrives with the panels. */
export function BackNavigationProvider({ children }: { children: ReactNode }) {
  return children;
}
