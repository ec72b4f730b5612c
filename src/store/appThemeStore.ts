import type { AppTheme } from '../types/theme';
import { safeStorage } from '../utils/dom/safeStorage';
import { createStore, type Store } from './createStore';

/** What the user chose. */
export type AppThemePreference = AppTheme | 'system';

/** Storage key of the preference. */
export const THEME_STORAGE_KEY = 'app:theme:v1';
/** The platform's colour-scheme query. */
export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';

/** The application theme: the user's preference and the theme in force. */
export interface AppThemeState {
  preference: AppThemePreference;
  theme: AppTheme;
  /** Applies and stores a preference. */
  setTheme: (preference: AppThemePreference) => void;
  /** Switches the theme in force and stores the result as an explicit preference. */
  toggleTheme: () => void;
}

/** The platform's colour-scheme preference, as far as the store needs it. */
export interface ColorSchemeSource {
  prefersDark: () => boolean;
  /** Calls `listener` on every change; returns the unsubscribe. */
  subscribe: (listener: () => void) => () => void;
}

/** What a theme store is built from; tests pass their own. */
export interface AppThemeStoreOptions {
  storage?: Pick<typeof safeStorage, 'read' | 'write'>;
  colorScheme?: ColorSchemeSource;
  /** Where the theme is applied; the page's root element by default. */
  apply?: (theme: AppTheme) => void;
}

/** Any stored value but the three choices reads as "system". */
export function readThemePreference(stored: string | null): AppThemePreference {
  return stored === 'light' || stored === 'dark' || stored === 'system' ? stored : 'system';
}

/** The theme a preference gives on a platform that prefers dark or not. */
export function resolveTheme(preference: AppThemePreference, prefersDark: boolean): AppTheme {
  if (preference === 'system') return prefersDark ? 'dark' : 'light';
  return preference;
}

/** Puts the theme on the root element, where the style sheets look for it. */
export function applyThemeToDocument(theme: AppTheme): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  root.classList.toggle('dark', theme === 'dark');
  root.classList.toggle('light', theme === 'light');
  root.setAttribute('data-theme', theme);
}

function platformColorScheme(): ColorSchemeSource {
  const list = typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(DARK_SCHEME_QUERY) : null;
  return {
    prefersDark: () => list?.matches ?? false,
    subscribe(listener) {
      list?.addEventListener('change', listener);
      return () => list?.removeEventListener('change', listener);
    },
  };
}

/** A theme store: it applies the theme at once, and follows the platform while the preference is "system". */
export function createAppThemeStore(options: AppThemeStoreOptions = {}): Store<AppThemeState> {
  const storage = options.storage ?? safeStorage;
  const colorScheme = options.colorScheme ?? platformColorScheme();
  const apply = options.apply ?? applyThemeToDocument;
  const preference = readThemePreference(storage.read(THEME_STORAGE_KEY));

  const store = createStore<AppThemeState>((set, get) => ({
    preference,
    theme: resolveTheme(preference, colorScheme.prefersDark()),
    setTheme(next) {
      const chosen = readThemePreference(next);
      storage.write(THEME_STORAGE_KEY, chosen);
      set({ preference: chosen, theme: resolveTheme(chosen, colorScheme.prefersDark()) });
    },
    toggleTheme() {
      get().setTheme(get().theme === 'dark' ? 'light' : 'dark');
    },
  }));

  apply(store.getState().theme);
  let applied = store.getState().theme;
  store.subscribe(() => {
    const { theme } = store.getState();
    if (theme === applied) return;
    applied = theme;
    apply(theme);
  });
  colorScheme.subscribe(() => {
    const state = store.getState();
    if (state.preference === 'system') store.setState({ theme: resolveTheme('system', colorScheme.prefersDark()) });
  });
  return store;
}

/** The application's theme store. */
export const appThemeStore = createAppThemeStore();
