import { describe, expect, it } from 'vitest';
import { formatLongDate } from './formatLongDate';

describe('long date form', () => {
  it.each([
    ['2026-10-25', 'en-US', 'October 25, 2026'],
    ['2026-10-2', 'en-US', 'October 2, 2026'],
    ['2026-10-25', 'zh-CN', '2026年10月25日'],
    ['2026-10-25', 'ja-JP', '2026年10月25日'],
    ['soon', 'en-US', 'soon'],
    ['2026-02-30', 'en-US', '2026-02-30'],
  ] as const)('%s in %s reads %s', (text, locale, expected) => {
    expect(formatLongDate(text, locale)).toBe(expected);
  });
});
