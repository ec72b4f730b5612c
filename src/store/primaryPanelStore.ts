import { registerUserBoundReset } from './userBoundResets';
import { createStore, type Store } from './createStore';

/** Whether a primary panel is open, and in which form. */
export interface PrimaryPanelVisibility {
  /** Open as the wide-screen side panel. */
  desktopOpen: boolean;
  /** Open as the narrow-screen bottom sheet. */
  mobileOpen: boolean;
  /** The bottom sheet fills the screen. */
  mobileFullScreen: boolean;
}

/** The visibility record with its actions; part of every primary panel's store. */
export interface PrimaryPanelState extends PrimaryPanelVisibility {
  setDesktopOpen: (open: boolean) => void;
  setMobileOpen: (open: boolean) => void;
  setMobileFullScreen: (fullScreen: boolean) => void;
  resetPrimaryPanelVisibility: () => void;
}

type SetState<S> = Store<S>['setState'];

/** The visibility part of a panel store; `initial` lets a panel start full-screen. */
export function createPrimaryPanelVisibility<S extends PrimaryPanelState>(
  set: SetState<S>,
  initial: Partial<PrimaryPanelVisibility> = {},
): PrimaryPanelState {
  const record: PrimaryPanelVisibility = { desktopOpen: false, mobileOpen: false, mobileFullScreen: false, ...initial };
  return {
    ...record,
    setDesktopOpen: (desktopOpen) => set({ desktopOpen } as Partial<S>),
    setMobileOpen: (mobileOpen) => set({ mobileOpen } as Partial<S>),
    setMobileFullScreen: (mobileFullScreen) => set({ mobileFullScreen } as Partial<S>),
    resetPrimaryPanelVisibility: () => set({ ...record } as Partial<S>),
  };
}

/**
 * A primary panel's store. It joins the user-bound resets under `name`: signing out puts every
 * field back to its initial value (actions stay), so later fields reset without extra code.
 */
export function createPrimaryPanelStore<S extends PrimaryPanelState>(
  name: string,
  init: (set: SetState<S>, get: () => S) => S,
): Store<S> {
  const store = createStore<S>(init);
  registerUserBoundReset(name, () => {
    const initial = init(store.setState, store.getState);
    const fields = Object.entries(initial).filter(([, value]) => typeof value !== 'function');
    store.setState(Object.fromEntries(fields) as Partial<S>);
  });
  return store;
}
