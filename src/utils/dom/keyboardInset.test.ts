import { describe, expect, it } from 'vitest';
import { computeKeyboardInset } from './keyboardInset';

describe('computeKeyboardInset', () => {
  it.each([
    { inner: 800, viewport: { height: 480, offsetTop: 0 }, editing: true, inset: 320 },
    { inner: 800, viewport: { height: 480.4, offsetTop: 20 }, editing: true, inset: 300 },
    { inner: 800, viewport: { height: 480, offsetTop: 0 }, editing: false, inset: 0 },
    { inner: 800, viewport: { height: 820, offsetTop: 0 }, editing: true, inset: 0 },
    { inner: 800, viewport: null, editing: true, inset: 0 },
  ])('inner $inner, viewport $viewport, editing $editing → $inset', ({ inner, viewport, editing, inset }) => {
    expect(computeKeyboardInset(inner, viewport, editing)).toBe(inset);
  });
});
