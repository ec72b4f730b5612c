import { describe, expect, it } from 'vitest';
import { SIMBRIEF_PROMPT_KEY, SIMBRIEF_USER_ID_KEY, applySimbriefUserIdInput, consumeSimbriefPrompt, type SimbriefStorage } from './simbriefSettings';

function createStorage(initial: Record<string, string> = {}): SimbriefStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return { data, read: (key) => data.get(key) ?? null, write: (key, value) => void data.set(key, value), remove: (key) => void data.delete(key) };
}

describe('SimBrief pilot id', () => {
  it.each([
    [' 123456 ', 'stored', '123456'],
    ['12a', 'invalid', '42'],
    ['', 'cleared', undefined],
    ['   ', 'cleared', undefined],
  ])('input %j is %s', (input, outcome, stored) => {
    const storage = createStorage({ [SIMBRIEF_USER_ID_KEY]: '42' });
    expect(applySimbriefUserIdInput(input, storage)).toBe(outcome);
    expect(storage.data.get(SIMBRIEF_USER_ID_KEY)).toBe(stored);
  });

  it('the dispatch prompt is consumed once', () => {
    const storage = createStorage({ [SIMBRIEF_PROMPT_KEY]: '1' });
    expect(consumeSimbriefPrompt(storage)).toBe(true);
    expect(consumeSimbriefPrompt(storage)).toBe(false);
  });
});
