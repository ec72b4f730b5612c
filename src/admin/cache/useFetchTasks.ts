import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { getFetchTaskStatus } from '../adminApi';
import type { FetchTask } from '../adminTypes';
import { createTaskPoller, type TaskPoller } from './taskPoller';

/**
 * The cache page's task list, newest first, with each moving task polled and merged in. The
 * page owns it: leaving the page stops every timer and request.
 */
export function useFetchTasks(onEnded: () => void, onError: (error: unknown) => void) {
  const [tasks, setTasks] = useState<readonly FetchTask[]>([]);
  const poller = useRef<TaskPoller | null>(null);
  const handlers = useRef({ onEnded, onError });
  useLayoutEffect(() => {
    handlers.current = { onEnded, onError };
  });

  useEffect(() => {
    const created = createTaskPoller({
      fetchStatus: getFetchTaskStatus,
      onUpdate: (task) => setTasks((list) => list.map((item) => (item.task_id === task.task_id ? { ...item, ...task } : item))),
      onEnded: () => handlers.current.onEnded(),
      onError: (error) => handlers.current.onError(error),
    });
    poller.current = created;
    return () => {
      created.stop();
      poller.current = null;
    };
  }, []);

  /** Puts started tasks at the top of the list and polls those that still move. */
  const add = useCallback((started: readonly FetchTask[]) => {
    const ids = new Set(started.map((task) => task.task_id));
    setTasks((list) => [...started, ...list.filter((item) => !ids.has(item.task_id))]);
    for (const task of started) poller.current?.track(task);
  }, []);

  return { tasks, add };
}
