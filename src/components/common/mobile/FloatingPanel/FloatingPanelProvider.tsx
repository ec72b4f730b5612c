import { createContext, useContext, useState, type ReactNode } from 'react';
import { createFloatingPanelStack, type FloatingPanelStack } from './floatingPanelStack';

/** The application's one stack of bottom sheets. */
export const floatingPanelStack: FloatingPanelStack = createFloatingPanelStack();

const FloatingPanelContext = createContext<FloatingPanelStack>(floatingPanelStack);

/** Provides the bottom-sheet stack; tests pass a fresh one. */
export function FloatingPanelProvider({ stack, children }: { stack?: FloatingPanelStack; children: ReactNode }) {
  const [value] = useState(() => stack ?? floatingPanelStack);
  return <FloatingPanelContext.Provider value={value}>{children}</FloatingPanelContext.Provider>;
}

/** The bottom-sheet stack of the nearest provider. */
export function useFloatingPanelStack(): FloatingPanelStack {
  return useContext(FloatingPanelContext);
}
