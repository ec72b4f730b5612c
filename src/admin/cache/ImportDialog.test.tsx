// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../../test/render';
import { t } from '../adminTexts';
import { click, find, press, typeInto } from '../test/dom';
import { ImportDialog } from './ImportDialog';

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

async function createBatchDialog() {
  const onStart = vi.fn(() => Promise.resolve());
  view = await render(<ImportDialog onStart={onStart} onClose={() => {}} />);
  await click(find(document, '[data-adm-import-mode="batch"]'));
  const entry = find<HTMLInputElement>(document, '[data-adm-import-entry]');
  const chips = () => [...document.querySelectorAll('[data-adm-chip]')].map((chip) => chip.getAttribute('data-adm-chip'));
  const message = () => document.querySelector('[role="alert"]')?.textContent ?? null;
  const enter = async (text: string, key = 'Enter') => {
    await typeInto(entry, text);
    await press(entry, key);
  };
  return { onStart, entry, chips, message, enter };
}

describe('the batch import entry', () => {
  it('upper-cases, rejects codes with digits, refuses repeats, and takes chips back with Backspace', async () => {
    const { entry, chips, message, enter } = await createBatchDialog();
    await enter(' zsam ');
    await enter('zbaa', ' ');
    await enter('zspd', ',');
    expect(chips()).toEqual(['ZSAM', 'ZBAA', 'ZSPD']);
    expect(message()).toBeNull();

    await enter('zs4m');
    expect(chips()).toEqual(['ZSAM', 'ZBAA', 'ZSPD']);
    expect(message()).toBe(t('admin.import.invalid', { code: 'ZS4M' }));

    await enter('ZBAA');
    expect(chips()).toEqual(['ZSAM', 'ZBAA', 'ZSPD']);
    expect(message()).toBe(t('admin.import.duplicate', { code: 'ZBAA' }));

    await typeInto(entry, '');
    await press(entry, 'Backspace');
    expect(chips()).toEqual(['ZSAM', 'ZBAA']);
    await typeInto(entry, 'zs');
    await press(entry, 'Backspace');
    // Backspace in a field with text edits the text, not the chips.
    expect(chips()).toEqual(['ZSAM', 'ZBAA']);
  });

  it('turns pasted lists into chips and starts with the valid codes only', async () => {
    const { onStart, entry, chips, message } = await createBatchDialog();
    await typeInto(entry, 'zsam, rjtt  12ab zbaa');
    expect(chips()).toEqual(['ZSAM', 'RJTT']);
    expect(message()).toBe(t('admin.import.invalid', { code: '12AB' }));
    expect(entry.value).toBe('zbaa');
    // What is still typed counts when it is valid.
    await click(find(document, '[data-adm-import-start]'));
    expect(onStart).toHaveBeenCalledExactlyOnceWith('batch', ['ZSAM', 'RJTT', 'ZBAA']);
  });
});
