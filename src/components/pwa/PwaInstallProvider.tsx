import { createContext, useContext, useMemo, type ReactNode } from 'react';

/** What the install buttons need. */
export interface PwaInstallContextValue {
  showInstallButton: boolean;
  openInstallFlow: () => void;
  closeModals: () => void;
}

const PwaInstallContext = createContext<PwaInstallContextValue | null>(null);

/**
 * Offers the install flow to the views. The dialogs arrive with the install-prompt work; until
 * then no install button is offered anywhere, so no button can lead nowhere.
 */
export function PwaInstallProvider({ children }: { children: ReactNode }) {
  const value = useMemo<PwaInstallContextValue>(
    () => ({ showInstallButton: false, openInstallFlow: () => {}, closeModals: () => {} }),
    [],
  );
  return <PwaInstallContext.Provider value={value}>{children}</PwaInstallContext.Provider>;
}

/** The install flow; only inside the provider. */
export function usePwaInstall(): PwaInstallContextValue {
  const value = useContext(PwaInstallContext);
  if (!value) throw new Error('usePwaInstall must be used within PwaInstallProvider');
  return value;
}
