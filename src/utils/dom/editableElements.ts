/** Input types that take no typed text. */
const NON_TEXT_INPUT_TYPES = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** True for an enabled input that takes typed text (every type but the buttons, boxes and pickers). */
export function isEnabledTextInput(target: EventTarget | null): target is HTMLInputElement {
  return (
    target instanceof HTMLInputElement && !target.disabled && !NON_TEXT_INPUT_TYPES.has(target.type.toLowerCase())
  );
}

/** True for a text area, an enabled text input or an editable element. */
export function isEditableElement(target: EventTarget | null): target is HTMLElement {
  if (target instanceof HTMLTextAreaElement) return true;
  if (isEnabledTextInput(target)) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}
