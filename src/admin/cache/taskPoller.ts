import type { ApiEnvelope } from '../../services/api/core/apiEnvelope';
import { ApiHttpError, isAbortError } from '../../services/api/core/apiHttpError';
import { EnvelopeFailure, successData } from '../adminErrors';
import type { FetchTask, FetchTaskStatus } from '../adminTypes';

/** How often a moving task's status is asked for. */
export const TASK_POLL_INTERVAL_MS = 2000;

/** True while a task is still pending or running. */
export function isMovingTask(status: FetchTaskStatus): boolean {
  return status === 'pending' || status === 'running';
}

/** What the poller is built from. */
export interface TaskPollerDeps {
  fetchStatus: (taskId: string, options: { signal: AbortSignal }) => Promise<ApiEnvelope<FetchTask>>;
  /** Each answer, to be merged into the listed task. */
  onUpdate: (task: FetchTask) => void;
  /** A task stopped moving (completed or failed). */
  onEnded: (task: FetchTask) => void;
  /** A status request failed; polling goes on unless the back-end refused the request itself. */
  onError: (error: unknown) => void;
  intervalMs?: number;
}

/** Polls fetch tasks while they move; `stop()` cancels every timer and request at once. */
export interface TaskPoller {
  /** Starts polling `task` unless it has already ended or is polled already. */
  track: (task: FetchTask) => void;
  stop: () => void;
}

/** True for a refusal that asking again cannot change (unknown task, no access, an answer without the task). */
function isFinalRefusal(error: unknown): boolean {
  if (error instanceof EnvelopeFailure) return true;
  return error instanceof ApiHttpError && error.status !== undefined && error.status >= 400 && error.status < 500 && error.status !== 429;
}

/** Builds a poller; each tracked task has at most one timer or one request at a time. */
export function createTaskPoller(deps: TaskPollerDeps): TaskPoller {
  const intervalMs = deps.intervalMs ?? TASK_POLL_INTERVAL_MS;
  const controller = new AbortController();
  const timers = new Map<string, ReturnType<typeof setTimeout>>();
  const tracked = new Set<string>();

  function schedule(taskId: string): void {
    if (controller.signal.aborted) return;
    timers.set(
      taskId,
      setTimeout(() => {
        timers.delete(taskId);
        void poll(taskId);
      }, intervalMs),
    );
  }

  function finish(task: FetchTask): void {
    tracked.delete(task.task_id);
    deps.onEnded(task);
  }

  async function poll(taskId: string): Promise<void> {
    const { signal } = controller;
    try {
      const data = successData(await deps.fetchStatus(taskId, { signal }));
      if (signal.aborted) return;
      if (data === null || typeof data !== 'object') throw new EnvelopeFailure('');
      const task: FetchTask = { ...data, task_id: taskId };
      deps.onUpdate(task);
      if (isMovingTask(task.status)) schedule(taskId);
      else finish(task);
    } catch (error) {
      if (signal.aborted || isAbortError(error)) return;
      deps.onError(error);
      if (isFinalRefusal(error)) tracked.delete(taskId);
      else schedule(taskId);
    }
  }

  return {
    track(task) {
      if (controller.signal.aborted || tracked.has(task.task_id)) return;
      if (!isMovingTask(task.status)) {
        deps.onEnded(task);
        return;
      }
      tracked.add(task.task_id);
      schedule(task.task_id);
    },
    stop() {
      controller.abort();
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
      tracked.clear();
    },
  };
}
