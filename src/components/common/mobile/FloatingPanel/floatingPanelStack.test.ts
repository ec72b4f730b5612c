import { describe, expect, it, vi } from 'vitest';
import { createFloatingPanelStack } from './floatingPanelStack';

/** A stack whose deferred handlers run when `flush` is called. */
function createStack() {
  const tasks: (() => void)[] = [];
  const stack = createFloatingPanelStack((task) => tasks.push(task));
  const flush = () => tasks.splice(0).forEach((task) => task());
  const handlers = Object.fromEntries(['a', 'b', 'c'].map((id) => [id, vi.fn()]));
  for (const [id, handler] of Object.entries(handlers)) stack.registerOnForceClose(id, handler);
  return { stack, flush, handlers };
}

const ids = (stack: ReturnType<typeof createStack>['stack']) => stack.entries().map((entry) => `${entry.id}<${entry.parentId ?? ''}`);

describe('floating panel stack', () => {
  it('opening a sibling closes a parent and its child and tells both', () => {
    const { stack, flush, handlers } = createStack();
    stack.openPanel('a');
    stack.openPanel('b', 'child');
    stack.openPanel('c');
    expect(ids(stack)).toEqual(['c<']);
    expect(handlers.a).not.toHaveBeenCalled();
    flush();
    expect(handlers.a).toHaveBeenCalledWith(false);
    expect(handlers.b).toHaveBeenCalledWith(false);
    expect(handlers.c).not.toHaveBeenCalled();
  });

  it('keeps depth, top and parents', () => {
    const { stack } = createStack();
    stack.openPanel('a');
    stack.openPanel('a');
    stack.openPanel('b', 'child');
    stack.openPanel('c', 'child', 'a');
    expect(ids(stack)).toEqual(['a<', 'b<a', 'c<a']);
    expect([stack.getDepth('a'), stack.getDepth('c'), stack.getDepth('x')]).toEqual([0, 2, -1]);
    expect([stack.isTopMost('c'), stack.isTopMost('a'), stack.getTopPanelId()]).toEqual([true, false, 'c']);
  });

  it.each([
    { name: 'closePanel', act: (s: ReturnType<typeof createStack>['stack']) => s.closePanel('b'), left: ['a<'], told: ['b', 'c'] },
    { name: 'closeTop', act: (s: ReturnType<typeof createStack>['stack']) => s.closeTop(), left: ['a<', 'b<a'], told: ['c'] },
    { name: 'closeAll', act: (s: ReturnType<typeof createStack>['stack']) => s.closeAll(), left: [], told: ['a', 'b', 'c'] },
    { name: 'a sheet closing itself', act: (s: ReturnType<typeof createStack>['stack']) => s.leavePanel('b'), left: ['a<'], told: ['c'] },
  ])('$name tells exactly the sheets it removes', ({ act, left, told }) => {
    const { stack, flush, handlers } = createStack();
    stack.openPanel('a');
    stack.openPanel('b', 'child');
    stack.openPanel('c', 'child');
    act(stack);
    flush();
    expect(ids(stack)).toEqual(left);
    for (const [id, handler] of Object.entries(handlers)) expect(handler, id).toHaveBeenCalledTimes(told.includes(id) ? 1 : 0);
  });

  it('a handler that closes its sheet again is not re-entered', () => {
    const { stack, flush, handlers } = createStack();
    handlers.a?.mockImplementation(() => stack.closePanel('a'));
    stack.openPanel('a');
    stack.closePanel('a');
    flush();
    flush();
    expect(handlers.a).toHaveBeenCalledTimes(1);
  });
});
