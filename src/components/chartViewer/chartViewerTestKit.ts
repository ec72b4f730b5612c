import { act } from 'react';
import { vi } from 'vitest';

/** A DOMRect of `width` × `height` at the page's origin. */
function rect(width: number, height: number): DOMRect {
  return { x: 0, y: 0, left: 0, top: 0, width, height, right: width, bottom: height, toJSON: () => ({}) };
}

/** Gives the image stage's viewport a size (jsdom lays nothing out). */
export function stubViewportSize(width: number, height: number): void {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('nv-chart-stage__viewport') ? rect(width, height) : rect(0, 0);
  });
}

/** Local file addresses for blobs, numbered in creation order, and a record of the ones released. */
export function stubObjectUrls(): { revoked: string[] } {
  const revoked: string[] = [];
  let next = 0;
  vi.stubGlobal('URL', Object.assign(globalThis.URL, {
    createObjectURL: (blob: Blob) => `blob:test/${(next += 1)}-${blob.size}`,
    revokeObjectURL: (url: string) => void revoked.push(url),
  }));
  return { revoked };
}

/** Lets the stage's image finish loading with a natural size. */
export async function loadImage(container: HTMLElement, width: number, height: number): Promise<void> {
  const image = container.querySelector<HTMLImageElement>('.nv-chart-stage__image');
  if (!image) throw new Error('no chart image');
  Object.defineProperty(image, 'naturalWidth', { value: width, configurable: true });
  Object.defineProperty(image, 'naturalHeight', { value: height, configurable: true });
  await act(async () => {
    image.dispatchEvent(new Event('load'));
    await Promise.resolve();
  });
}

/** Sends a pointer event (jsdom has no PointerEvent; React reads these fields off any event). */
export function pointer(
  target: Element,
  type: 'pointerdown' | 'pointermove' | 'pointerup' | 'pointercancel',
  at: { x: number; y: number },
  options: { id?: number; pointerType?: 'mouse' | 'touch' | 'pen' } = {},
): void {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: at.x, clientY: at.y, button: 0 });
  Object.defineProperty(event, 'pointerId', { value: options.id ?? 1 });
  Object.defineProperty(event, 'pointerType', { value: options.pointerType ?? 'mouse' });
  act(() => {
    target.dispatchEvent(event);
  });
}

/** Clicks a toolbar button by its tool name. */
export function clickTool(container: HTMLElement, name: string): void {
  const button = container.querySelector<HTMLButtonElement>(`[data-nv-chart-tool="${name}"]`);
  if (!button) throw new Error(`no ${name} button`);
  act(() => button.click());
}
