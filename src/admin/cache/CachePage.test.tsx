// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiHttpError } from '../../services/api/core/apiHttpError';
import { render, type Rendered } from '../../test/render';
import { t } from '../adminTexts';
import type { CachedAirport, FetchTask } from '../adminTypes';
import { click, find, typeInto } from '../test/dom';
import { TASK_POLL_INTERVAL_MS } from './taskPoller';

const api = vi.hoisted(() => ({
  getCachedAirports: vi.fn(),
  getAirportCacheStatus: vi.fn(),
  startFetchTask: vi.fn(),
  startBatchFetchTask: vi.fn(),
  getFetchTaskStatus: vi.fn(),
}));
vi.mock('../adminApi', () => api);

const { CachePage } = await import('./CachePage');

const ok = <T,>(data: T) => Promise.resolve({ code: 0, message: 'ok', data });
const createAirport = (icao: string, total: number, cached: number): CachedAirport => ({
  icao,
  total_charts: total,
  cached_charts: cached,
  data_size: 3 * 1024 * 1024,
  metadata_exists: total > 0,
});
const createTask = (status: FetchTask['status'], progress: number, total: number): FetchTask => ({
  task_id: '0123456789abcdef',
  icao: 'ZSAM',
  status,
  progress,
  total,
  created_at: '2026-12-21T20:00:00Z',
  updated_at: '2026-12-21T20:00:02Z',
  error: null,
});

let view: Rendered | null = null;
beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  api.getCachedAirports.mockImplementation(() => ok({ airports: [createAirport('ZSAM', 4, 4), createAirport('ZBAA', 0, 0)] }));
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

async function startSingleFetch() {
  view = await render(<CachePage />);
  await click(find(document, '[data-adm-import]'));
  await typeInto(find<HTMLInputElement>(document, '[data-adm-import-single]'), 'zsam');
  await click(find(document, '[data-adm-import-start]'));
}

describe('the cache page', () => {
  it('stops polling a task answered "completed" at its first poll and reloads the airports', async () => {
    api.startFetchTask.mockImplementation(() => ok({ task_id: '0123456789abcdef', icao: 'ZSAM', status: 'pending' }));
    api.getFetchTaskStatus.mockImplementation(() => ok(createTask('completed', 4, 4)));
    await startSingleFetch();
    expect(api.startFetchTask).toHaveBeenCalledWith('ZSAM');
    expect(find(document, '[data-adm-task-status]').textContent).toBe(t('admin.tasks.status.pending'));
    expect(api.getCachedAirports).toHaveBeenCalledTimes(1);

    await advance(TASK_POLL_INTERVAL_MS - 1);
    expect(api.getFetchTaskStatus).not.toHaveBeenCalled();
    await advance(1);
    expect(api.getFetchTaskStatus).toHaveBeenCalledTimes(1);
    expect(api.getCachedAirports).toHaveBeenCalledTimes(2);
    const task = find(document, '[data-adm-task]');
    expect(find(task, '[data-adm-task-status]').textContent).toBe(t('admin.tasks.status.completed'));
    expect(find(task, '[data-adm-task-progress]').textContent).toBe('4 / 4 (100%)');
    expect(task.textContent).toContain('01234567…');

    await advance(TASK_POLL_INTERVAL_MS * 5);
    expect(api.getFetchTaskStatus).toHaveBeenCalledTimes(1);
  });

  it('polls a running task every interval, merging progress, and stops when the page is left', async () => {
    api.startFetchTask.mockImplementation(() => ok({ task_id: '0123456789abcdef', icao: 'ZSAM', status: 'pending' }));
    api.getFetchTaskStatus.mockImplementation(() => ok(createTask('running', 1, 3)));
    await startSingleFetch();
    await advance(TASK_POLL_INTERVAL_MS * 2);
    expect(api.getFetchTaskStatus).toHaveBeenCalledTimes(2);
    expect(find(document, '[data-adm-task-progress]').textContent).toBe('1 / 3 (33%)');
    view?.unmount();
    view = null;
    await advance(TASK_POLL_INTERVAL_MS * 5);
    expect(api.getFetchTaskStatus).toHaveBeenCalledTimes(2);
    expect(api.getCachedAirports).toHaveBeenCalledTimes(1);
  });

  it('shows "—" as the cache rate of an airport without charts', async () => {
    api.getAirportCacheStatus.mockImplementation(() => ok({ summary: { total_charts: 0, cached_charts: 0, total_size: 0 }, charts: [] }));
    view = await render(<CachePage />);
    await click(find(document, '[data-adm-airport="ZBAA"]'));
    const detail = find(document, '[data-adm-detail="ZBAA"]');
    expect(find(detail, '[data-adm-cache-rate]').textContent).toBe('—');
    expect(detail.textContent).toContain(t('admin.cache.detail.noData'));
    // The complete airport's cached count is marked, the empty one's is not.
    expect(find(document, '[data-adm-airport="ZSAM"] [data-adm-complete]').getAttribute('data-adm-complete')).toBe('true');
    expect(find(document, '[data-adm-airport="ZBAA"] [data-adm-complete]').getAttribute('data-adm-complete')).toBe('false');

    await typeInto(find<HTMLInputElement>(document, 'input[type="search"]'), 'sa');
    expect([...document.querySelectorAll('[data-adm-airport]')].map((row) => row.getAttribute('data-adm-airport'))).toEqual(['ZSAM']);
  });

  it('says why the list stays empty when the back-end refuses', async () => {
    api.getCachedAirports.mockRejectedValue(new ApiHttpError(t('admin.title'), { status: 403, code: 403 }));
    view = await render(<CachePage />);
    await advance(0);
    expect(find(document, '[data-adm-error]').textContent).toBe(t('admin.title'));
    expect(document.querySelectorAll('[data-adm-airport]')).toHaveLength(0);
  });
});
