/** How a scheduled pause ended. */
export type ScheduleOutcome = 'elapsed' | 'cancelled';

/** A generation counter with at most one pending debounce timer; later requests overtake earlier ones. */
export interface RequestSequencer {
  /** Cancels the pending pause and moves to a new generation, which it returns. */
  invalidate: () => number;
  /** Moves to a new generation and returns it. */
  next: () => number;
  isLatest: (generation: number) => boolean;
  /** Waits `ms`, unless another `schedule` or `invalidate` comes first. */
  schedule: (ms: number) => Promise<ScheduleOutcome>;
}

/** A fresh sequencer at generation 0. */
export function createRequestSequencer(): RequestSequencer {
  let generation = 0;
  let pending: { timer: ReturnType<typeof setTimeout>; settle: (outcome: ScheduleOutcome) => void } | null = null;

  const cancelPending = () => {
    if (!pending) return;
    clearTimeout(pending.timer);
    pending.settle('cancelled');
    pending = null;
  };

  return {
    invalidate() {
      cancelPending();
      return ++generation;
    },
    next: () => ++generation,
    isLatest: (value) => value === generation,
    schedule(ms) {
      cancelPending();
      generation += 1;
      return new Promise<ScheduleOutcome>((resolve) => {
        const entry = {
          timer: setTimeout(() => {
            if (pending === entry) pending = null;
            resolve('elapsed');
          }, ms),
          settle: resolve,
        };
        pending = entry;
      });
    },
  };
}
