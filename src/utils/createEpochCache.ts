/** An epoch counter: loads take `current()` when they start and drop their result once it is stale. */
export interface EpochCache {
  current: () => number;
  /** Moves to the next epoch, making every earlier value stale; returns the new value. */
  invalidate: () => number;
  isCurrent: (value: number) => boolean;
}

/** A fresh epoch counter starting at 0. */
export function createEpochCache(): EpochCache {
  let epoch = 0;
  return {
    current: () => epoch,
    invalidate: () => ++epoch,
    isCurrent: (value) => value === epoch,
  };
}
