import { describe, expect, it } from 'vitest';
import { THEME_STORAGE_KEY, createAppThemeStore, type ColorSchemeSource } from './appThemeStore';

function createColorScheme(dark: boolean): ColorSchemeSource & { set: (dark: boolean) => void } {
  const listeners = new Set<() => void>();
  let prefersDark = dark;
  return {
    prefersDark: () => prefersDark,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      prefersDark = next;
      for (const listener of listeners) listener();
    },
  };
}

function createThemeStore(stored: string | null, dark: boolean) {
  const data = new Map<string, string>(stored === null ? [] : [[THEME_STORAGE_KEY, stored]]);
  const colorScheme = createColorScheme(dark);
  const applied: string[] = [];
  const store = createAppThemeStore({
    storage: { read: (key) => data.get(key) ?? null, write: (key, value) => void data.set(key, value) },
    colorScheme,
    apply: (theme) => applied.push(theme),
  });
  return { store, data, colorScheme, applied };
}

describe('application theme', () => {
  it.each([
    [null, true, 'system', 'dark'],
    ['sepia', false, 'system', 'light'],
    ['dark', false, 'dark', 'dark'],
    ['light', true, 'light', 'light'],
  ])('stored %j with the platform dark=%s gives %s / %s, applied at once', (stored, dark, preference, theme) => {
    const { store, applied } = createThemeStore(stored, dark);
    expect(store.getState()).toMatchObject({ preference, theme });
    expect(applied).toEqual([theme]);
  });

  it('"system" follows the platform at once; an explicit preference does not', () => {
    const system = createThemeStore('system', true);
    system.colorScheme.set(false);
    expect(system.store.getState().theme).toBe('light');
    expect(system.applied).toEqual(['dark', 'light']);

    const dark = createThemeStore('dark', true);
    dark.colorScheme.set(false);
    expect(dark.store.getState().theme).toBe('dark');
  });

  it('toggleTheme under "system" (light) stores "dark" as the preference', () => {
    const { store, data } = createThemeStore(null, false);
    store.getState().toggleTheme();
    expect(store.getState()).toMatchObject({ preference: 'dark', theme: 'dark' });
    expect(data.get(THEME_STORAGE_KEY)).toBe('dark');
  });
});
