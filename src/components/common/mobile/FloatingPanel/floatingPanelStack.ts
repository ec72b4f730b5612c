/** How a sheet joins the stack: replacing all others, or on top of a parent. */
export type FloatingPanelOpenMode = 'sibling' | 'child';

/** One sheet in the stack. */
export interface FloatingPanelStackEntry {
  id: string;
  parentId: string | null;
}

/** Called when the stack closes a sheet that did not close itself; `open` is false. */
export type ForceCloseHandler = (open: false) => void;

/** The stack of open bottom sheets, bottom first. */
export interface FloatingPanelStack {
  entries: () => readonly FloatingPanelStackEntry[];
  openPanel: (id: string, mode?: FloatingPanelOpenMode, parentId?: string | null) => void;
  /** Closes `id` and every sheet above it, telling each of them. */
  closePanel: (id: string) => void;
  /**
   * A sheet that closed itself leaves the stack: the sheets above it are told, the sheet
   * itself is not (it already knows, and telling it again would close it twice).
   */
  leavePanel: (id: string) => void;
  closeTop: () => void;
  closeAll: () => void;
  isOpen: (id: string) => boolean;
  /** Position from the bottom, or −1. */
  getDepth: (id: string) => number;
  isTopMost: (id: string) => boolean;
  getTopPanelId: () => string | null;
  registerOnForceClose: (id: string, handler: ForceCloseHandler) => () => void;
  subscribe: (listener: () => void) => () => void;
}

/** A fresh, empty stack. Handlers run after the current step, so a view is never closed while it opens another. */
export function createFloatingPanelStack(defer: (task: () => void) => void = queueMicrotask): FloatingPanelStack {
  let stack: FloatingPanelStackEntry[] = [];
  const handlers = new Map<string, ForceCloseHandler>();
  const listeners = new Set<() => void>();

  function replace(next: FloatingPanelStackEntry[], tell: readonly FloatingPanelStackEntry[]): void {
    stack = next;
    for (const listener of [...listeners]) listener();
    if (tell.length === 0) return;
    defer(() => {
      for (const entry of tell) {
        // A sheet opened again in the meantime is no longer closed.
        if (!stack.some((open) => open.id === entry.id)) handlers.get(entry.id)?.(false);
      }
    });
  }

  const indexOf = (id: string) => stack.findIndex((entry) => entry.id === id);

  return {
    entries: () => stack,
    openPanel(id, mode = 'sibling', parentId) {
      if (indexOf(id) >= 0) return;
      if (mode === 'child' && stack.length > 0) {
        replace([...stack, { id, parentId: parentId ?? stack[stack.length - 1]?.id ?? null }], []);
        return;
      }
      replace([{ id, parentId: null }], stack);
    },
    closePanel(id) {
      const index = indexOf(id);
      if (index >= 0) replace(stack.slice(0, index), stack.slice(index));
    },
    leavePanel(id) {
      const index = indexOf(id);
      if (index >= 0) replace(stack.slice(0, index), stack.slice(index + 1));
    },
    closeTop() {
      if (stack.length > 0) replace(stack.slice(0, -1), stack.slice(-1));
    },
    closeAll() {
      if (stack.length > 0) replace([], stack);
    },
    isOpen: (id) => indexOf(id) >= 0,
    getDepth: indexOf,
    isTopMost: (id) => stack.length > 0 && stack[stack.length - 1]?.id === id,
    getTopPanelId: () => stack[stack.length - 1]?.id ?? null,
    registerOnForceClose(id, handler) {
      handlers.set(id, handler);
      return () => {
        if (handlers.get(id) === handler) handlers.delete(id);
      };
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
