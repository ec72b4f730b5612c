import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiHttpError } from '../../services/api/core/apiHttpError';
import { createTaskPoller, TASK_POLL_INTERVAL_MS } from './taskPoller';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('task polling after a failed status request', () => {
  it.each([
    ['no answer', new ApiHttpError('network', {}), 3],
    ['a server error', new ApiHttpError('unavailable', { status: 503, code: 503 }), 3],
    ['an unknown task', new ApiHttpError('not found', { status: 404, code: 404 }), 1],
    ['no access', new ApiHttpError('forbidden', { status: 403, code: 403 }), 1],
  ])('after %s asks %i time(s) in three intervals', async (_, failure, asked) => {
    const fetchStatus = vi.fn(() => Promise.reject(failure));
    const onError = vi.fn();
    const poller = createTaskPoller({ fetchStatus, onUpdate: vi.fn(), onEnded: vi.fn(), onError });
    poller.track({ task_id: 't1', icao: 'ZSAM', status: 'running' });
    await vi.advanceTimersByTimeAsync(TASK_POLL_INTERVAL_MS * 3);
    expect(fetchStatus).toHaveBeenCalledTimes(asked);
    expect(onError).toHaveBeenCalledWith(failure);
    poller.stop();
  });

  it('never polls a task that has already ended, and tells of its end at once', () => {
    const fetchStatus = vi.fn();
    const onEnded = vi.fn();
    createTaskPoller({ fetchStatus, onUpdate: vi.fn(), onEnded, onError: vi.fn() }).track({ task_id: 't1', icao: 'ZSAM', status: 'failed' });
    vi.advanceTimersByTime(TASK_POLL_INTERVAL_MS * 3);
    expect(fetchStatus).not.toHaveBeenCalled();
    expect(onEnded).toHaveBeenCalledOnce();
  });
});
