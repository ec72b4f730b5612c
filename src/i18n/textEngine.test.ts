import { describe, expect, it } from 'vitest';
import type { AppLocale, LocaleTree } from './localeTypes';
import { createTextEngine } from './textEngine';

function createResources(): Record<AppLocale, LocaleTree> {
  return {
    'zh-CN': { greet: { hello: '你好，{{name}}' }, onlyZh: '中文', list: ['甲', '乙'], shared: '共享' },
    'en-US': { greet: { hello: 'Hello, {{name}}' }, onlyEn: 'English', shared: 'Shared' },
    'ja-JP': { greet: { hello: 'こんにちは、{{name}}さん' } },
  };
}

describe('text engine', () => {
  it.each([
    { language: 'ja-JP', key: 'onlyEn', text: 'English' },
    { language: 'ja-JP', key: 'onlyZh', text: '中文' },
    { language: 'ja-JP', key: 'shared', text: 'Shared' },
    { language: 'en-US', key: 'onlyZh', text: '中文' },
    { language: 'zh-CN', key: 'onlyEn', text: 'onlyEn' },
    { language: 'en-US', key: 'greet', text: 'greet' },
    { language: 'en-US', key: 'nowhere.at.all', text: 'nowhere.at.all' },
  ] as const)('$language looks up $key as "$text"', ({ language, key, text }) => {
    expect(createTextEngine(createResources(), language).t(key)).toBe(text);
  });

  it('fills placeholders with the values as they are, leaving unknown ones visible', () => {
    const { t } = createTextEngine(createResources(), 'en-US');
    expect(t('greet.hello', { name: '<b>Ann</b>' })).toBe('Hello, <b>Ann</b>');
    expect(t('greet.hello')).toBe('Hello, {{name}}');
    expect(t('missing', { defaultValue: 'Hi {{n}}', n: 3 })).toBe('Hi 3');
  });

  it('returns list leaves with returnObjects, else the default', () => {
    const { t } = createTextEngine(createResources(), 'ja-JP');
    expect(t('list', { returnObjects: true, defaultValue: [] })).toEqual(['甲', '乙']);
    expect(t('greet', { returnObjects: true, defaultValue: [] })).toEqual([]);
  });

  it('switches language, tells subscribers, and keeps fixed lookups on their language', () => {
    const engine = createTextEngine(createResources(), 'zh-CN');
    const english = engine.getFixedT('en-US');
    const fallback = engine.getFixedT('fr-FR');
    let calls = 0;
    engine.subscribe(() => (calls += 1));
    engine.changeLanguage('ja-JP');
    engine.changeLanguage('ja-JP');
    expect(calls).toBe(1);
    expect(engine.resolvedLanguage).toBe('ja-JP');
    expect(engine.t('greet.hello', { name: 'A' })).toBe('こんにちは、Aさん');
    expect(english('greet.hello', { name: 'A' })).toBe('Hello, A');
    expect(fallback('greet.hello', { name: 'A' })).toBe('你好，A');
  });
});
