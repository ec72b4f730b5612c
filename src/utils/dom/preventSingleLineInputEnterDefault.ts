import { isEnabledTextInput } from './editableElements';

const IME_KEY_CODE = 229;
const ENTER_KEY_CODE = 13;

function isEnterKey(event: KeyboardEvent): boolean {
  return event.key === 'Enter' || event.code === 'Enter' || event.code === 'NumpadEnter' || event.keyCode === ENTER_KEY_CODE;
}

function firstSubmitButton(form: HTMLFormElement): HTMLButtonElement | HTMLInputElement | null {
  for (const element of Array.from(form.elements)) {
    if (element instanceof HTMLButtonElement && element.type === 'submit') return element;
    if (element instanceof HTMLInputElement && (element.type === 'submit' || element.type === 'image')) return element;
  }
  return null;
}

function onKey(event: KeyboardEvent): void {
  if (event.defaultPrevented || event.isComposing || event.keyCode === IME_KEY_CODE) return;
  if (!isEnterKey(event)) return;
  const input = event.target;
  if (!isEnabledTextInput(input)) return;
  // The engine's own implicit submission would fire again on every auto-repeat.
  event.preventDefault();
  if (event.type !== 'keydown' || event.repeat) return;
  const form = input.form;
  if (!form) return;
  const submitter = firstSubmitButton(form);
  if (submitter?.disabled) return;
  try {
    form.requestSubmit(submitter ?? undefined);
  } catch {
    // A form that refuses to submit stays as it is.
  }
}

function onBeforeInput(event: InputEvent): void {
  if (event.inputType === 'insertLineBreak' && isEnabledTextInput(event.target)) event.preventDefault();
}

let uninstall: (() => void) | null = null;

/**
 * Makes Enter in a single-line input submit its form exactly once: not on auto-repeat, not while
 * an input method is composing, not when the form's submit button is disabled. Installed once;
 * returns the function that removes it.
 */
export function installSingleLineInputEnterHandling(target: Document = document): () => void {
  if (uninstall) return uninstall;
  const keyTypes = ['keydown', 'keypress', 'keyup'] as const;
  for (const type of keyTypes) target.addEventListener(type, onKey, true);
  target.addEventListener('beforeinput', onBeforeInput, true);
  uninstall = () => {
    for (const type of keyTypes) target.removeEventListener(type, onKey, true);
    target.removeEventListener('beforeinput', onBeforeInput, true);
    uninstall = null;
  };
  return uninstall;
}
