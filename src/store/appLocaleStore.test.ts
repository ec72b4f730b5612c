// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { chooseStartupLocale } from '../i18n/localeTypes';
import { detectStartupLocale, LOCALE_STORAGE_KEY } from '../i18n/startupLocale';
import { createAppLocaleStore } from './appLocaleStore';

afterEach(() => {
  localStorage.clear();
  document.head.innerHTML = '';
});

describe('start-up language', () => {
  it.each([
    { stored: null, platform: 'zh-TW', locale: 'zh-CN' },
    { stored: null, platform: 'zh', locale: 'zh-CN' },
    { stored: null, platform: 'ja', locale: 'ja-JP' },
    { stored: null, platform: 'JA-jp', locale: 'ja-JP' },
    { stored: null, platform: 'fr-FR', locale: 'en-US' },
    { stored: null, platform: '', locale: 'en-US' },
    { stored: 'de-DE', platform: 'ja-JP', locale: 'ja-JP' },
    { stored: 'en-US', platform: 'zh-CN', locale: 'en-US' },
    { stored: null, platform: undefined, locale: 'zh-CN' },
  ])('stored $stored, platform $platform → $locale', ({ stored, platform, locale }) => {
    expect(chooseStartupLocale(stored, platform)).toBe(locale);
  });

  it('reads the stored choice through guarded storage and ignores one that is not ours', () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('ja');
    localStorage.setItem(LOCALE_STORAGE_KEY, 'de-DE');
    expect(detectStartupLocale()).toBe('ja-JP');
    localStorage.setItem(LOCALE_STORAGE_KEY, 'en-US');
    expect(detectStartupLocale()).toBe('en-US');
  });
});

describe('setLocale', () => {
  it('stores the choice, sets the page language, and adds the Japanese font once', () => {
    const store = createAppLocaleStore('zh-CN');
    store.getState().setLocale('ja-JP');
    store.getState().setLocale('en-US');
    store.getState().setLocale('ja-JP');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('ja-JP');
    expect(document.documentElement.lang).toBe('ja');
    expect(document.head.querySelectorAll('link[rel="stylesheet"]')).toHaveLength(1);
    expect(document.head.querySelector('link[rel="stylesheet"]')?.getAttribute('href')).toContain('family=Noto+Sans+JP:wght@400;500;700&display=swap');
    store.getState().setLocale('en-US');
    expect(document.documentElement.lang).toBe('en');
  });
});
