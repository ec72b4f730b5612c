import { createStore } from './createStore';

/** The theme in force. */
export type AppTheme = 'light' | 'dark';

/** Application theme; it starts in the light theme the page starts in (the settings work adds persistence). */
export interface AppThemeState {
  theme: AppTheme;
  setTheme(theme: AppTheme): void;
}

/** The application's theme store. */
export const appThemeStore = createStore<AppThemeState>((set) => ({
  theme: 'light',
  setTheme: (theme) => set({ theme }),
}));

/** Puts the theme on the root element, where the style sheets look for it. */
export function applyThemeToDocument(theme: AppTheme): void {
  const root = document.documentElement;
  root.classList.toggle('dark', theme === 'dark');
  root.classList.toggle('light', theme === 'light');
  root.setAttribute('data-theme', theme);
}

if (typeof document !== 'undefined') {
  appThemeStore.subscribe(() => applyThemeToDocument(appThemeStore.getState().theme));
}
