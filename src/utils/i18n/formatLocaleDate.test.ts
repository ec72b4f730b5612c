import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatLocaleDate } from './formatLocaleDate';
import { versionI18nKey } from './versionI18nKey';

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('formatLocaleDate', () => {
  it.each(['UTC', 'Asia/Shanghai', 'Pacific/Kiritimati', 'America/Los_Angeles', 'Pacific/Pago_Pago'])(
    'gives the UTC calendar day in time zone %s',
    (zone) => {
      vi.stubEnv('TZ', zone);
      expect(formatLocaleDate('2026-10-25', 'en-US')).toBe('Oct 25, 2026');
      expect(formatLocaleDate('2026-10-2', 'en-US')).toBe('Oct 2, 2026');
      expect(formatLocaleDate('2026-10-24T23:30:00Z', 'en-US')).toBe('Oct 24, 2026');
    },
  );

  it.each([
    { locale: 'zh-CN', text: '2026年10月25日' },
    { locale: 'ja-JP', text: '2026年10月25日' },
  ] as const)('writes the short date in $locale', ({ locale, text }) => {
    expect(formatLocaleDate('2026-10-25', locale)).toBe(text);
  });

  it.each(['', 'soon', '2026-13-40', '2026-02-30'])('returns unparsable "%s" unchanged', (text) => {
    expect(formatLocaleDate(text, 'en-US')).toBe(text);
  });
});

describe('versionI18nKey', () => {
  it.each([
    ['1.7.2', 'v1_7_2'],
    ['1.6.10', 'v1_6_10'],
    [' 2.0 ', 'v2_0'],
  ])('%s → %s', (version, key) => {
    expect(versionI18nKey(version)).toBe(key);
  });
});
