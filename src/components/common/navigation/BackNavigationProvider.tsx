import { useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { usePrimaryPanelCoordinatorInstance } from '../../../hooks/panels/usePrimaryPanelCoordinator';
import { FloatingPanelProvider, useFloatingPanelStack } from '../mobile/FloatingPanel/FloatingPanelProvider';
import { performBackNavigation } from './backNavigation';

/** The platform back button exists only in the Android host; the desktop host reports "linux". */
function hasPlatformBackButton(): boolean {
  return typeof window !== 'undefined' && window.__CREWDESK_HOST__?.platform === 'android';
}

function BackButtonHandling() {
  const stack = useFloatingPanelStack();
  const panels = usePrimaryPanelCoordinatorInstance();
  const somethingToClose = useSyncExternalStore(stack.subscribe, () => stack.entries().length > 0, () => false);
  useEffect(() => {
    // Listening only while something could be closed leaves the platform's own back behaviour alone otherwise.
    if (!somethingToClose || !hasPlatformBackButton()) return;
    const onBack = (event: Event) => {
      if (performBackNavigation(stack, panels)) event.preventDefault();
    };
    document.addEventListener('backbutton', onBack);
    return () => document.removeEventListener('backbutton', onBack);
  }, [somethingToClose, stack, panels]);
  return null;
}

/** Wraps the application: the bottom-sheet stack and the platform back button. */
export function BackNavigationProvider({ children }: { children: ReactNode }) {
  return (
    <FloatingPanelProvider>
      <BackButtonHandling />
      {children}
    </FloatingPanelProvider>
  );
}
