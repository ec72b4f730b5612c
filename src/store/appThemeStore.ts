import { createStore } from './createStore';

/** The theme in force. */
export type AppTheme = 'light' | 'dark';

/** Application theme. Until the settings work lands it stays on the light theme the page starts in. */
export interface AppThemeState {
  theme: AppTheme;
}

/** The application's theme store. */
export const appThemeStore = createStore<AppThemeState>(() => ({ theme: 'light' }));
