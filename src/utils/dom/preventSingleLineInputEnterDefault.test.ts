// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installSingleLineInputEnterHandling } from './preventSingleLineInputEnterDefault';

let uninstall: () => void;
beforeAll(() => {
  uninstall = installSingleLineInputEnterHandling();
});
afterAll(() => uninstall());
beforeEach(() => {
  document.body.innerHTML = '';
});

/** A sign-in-like form; `submits` counts the submissions that reached it. */
function createForm({ inputType = 'password', submitDisabled = false } = {}) {
  const form = document.createElement('form');
  const input = document.createElement('input');
  input.type = inputType;
  const submit = document.createElement('button');
  submit.type = 'submit';
  submit.disabled = submitDisabled;
  form.append(input, submit);
  document.body.appendChild(form);
  const counter = { submits: 0 };
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    counter.submits += 1;
  });
  return { form, input, counter };
}

function press(target: Element, init: KeyboardEventInit & { keyCode?: number } = {}) {
  const events = ['keydown', 'keypress', 'keyup'].map(
    (type) => new KeyboardEvent(type, { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true, ...init }),
  );
  if (init.keyCode !== undefined) {
    for (const event of events) Object.defineProperty(event, 'keyCode', { value: init.keyCode });
  }
  for (const event of events) target.dispatchEvent(event);
  return events[0];
}

describe('Enter in single-line inputs', () => {
  it.each([
    { name: 'Enter submits once', press: [{}], submits: 1 },
    { name: 'NumpadEnter submits', press: [{ key: 'Enter', code: 'NumpadEnter' }], submits: 1 },
    { name: 'held Enter submits only for the first press', press: [{}, { repeat: true }, { repeat: true }], submits: 1 },
    { name: 'Enter while composing does not submit', press: [{ isComposing: true }], submits: 0 },
    { name: 'key code 229 (input method) does not submit', press: [{ keyCode: 229 }], submits: 0 },
    { name: 'other keys do nothing', press: [{ key: 'a', code: 'KeyA' }], submits: 0 },
  ])('$name', ({ press: presses, submits }) => {
    const { input, counter } = createForm();
    for (const init of presses) press(input, init);
    expect(counter.submits).toBe(submits);
  });

  it('does not submit a form whose submit button is disabled, and still cancels the default', () => {
    const { input, counter } = createForm({ submitDisabled: true });
    const keydown = press(input);
    expect(counter.submits).toBe(0);
    expect(keydown?.defaultPrevented).toBe(true);
  });

  it.each(['checkbox', 'submit', 'range'])('leaves %s inputs alone', (inputType) => {
    const { input, counter } = createForm({ inputType });
    const keydown = press(input);
    expect(keydown?.defaultPrevented).toBe(false);
    expect(counter.submits).toBe(0);
  });

  it('skips events another handler already took', () => {
    const { input, counter } = createForm();
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    event.preventDefault();
    input.dispatchEvent(event);
    expect(counter.submits).toBe(0);
  });

  it('cancels line breaks typed into a single-line input', () => {
    const { input } = createForm({ inputType: 'text' });
    const event = new InputEvent('beforeinput', { inputType: 'insertLineBreak', bubbles: true, cancelable: true });
    input.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
