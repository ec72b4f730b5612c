import { beforeEach, describe, expect, it, vi } from 'vitest';

const client = vi.hoisted(() => ({ apiGet: vi.fn(() => Promise.resolve()), apiPost: vi.fn(() => Promise.resolve()) }));
vi.mock('../services/api/core/apiClient', () => client);

const api = await import('./adminApi');

beforeEach(() => vi.clearAllMocks());

const T = '/charts/jeppesen/cache/auth/tokens';

describe('the console operations', () => {
  it.each([
    ['getCachedAirports', () => api.getCachedAirports(), 'GET', '/charts/jeppesen/cache/airports', undefined],
    ['getAirportCacheStatus', () => api.getAirportCacheStatus('ZSAM'), 'GET', '/charts/jeppesen/cache/airports/ZSAM', undefined],
    ['startFetchTask', () => api.startFetchTask('ZSAM'), 'POST', '/charts/jeppesen/cache/fetch/ZSAM', undefined],
    ['startBatchFetchTask', () => api.startBatchFetchTask(['ZSAM', 'ZBAA']), 'POST', '/charts/jeppesen/cache/fetch/batch', { icaos: ['ZSAM', 'ZBAA'] }],
    ['getFetchTaskStatus', () => api.getFetchTaskStatus('a/b'), 'GET', '/charts/jeppesen/cache/task/a%2Fb', undefined],
    ['listNaviSDKAuthTokens', () => api.listNaviSDKAuthTokens(), 'GET', T, undefined],
    ['createNaviSDKAuthToken', () => api.createNaviSDKAuthToken({ access_token: 'a', refresh_token: 'r', expire_time: 'e' }), 'POST', T, { access_token: 'a', refresh_token: 'r', expire_time: 'e' }],
    ['createNaviSDKAuthToken, effective', () => api.createNaviSDKAuthToken({ access_token: 'a', refresh_token: 'r', expire_time: 'e', note: 'n' }, true), 'POST', `${T}?effective=true`, { access_token: 'a', refresh_token: 'r', expire_time: 'e', note: 'n' }],
    ['getEffectiveNaviSDKAuthToken', () => api.getEffectiveNaviSDKAuthToken(), 'GET', `${T}/effective`, undefined],
    ['getNaviSDKAuthToken', () => api.getNaviSDKAuthToken(7), 'GET', `${T}/7`, undefined],
    ['activateNaviSDKAuthToken', () => api.activateNaviSDKAuthToken(7), 'POST', `${T}/7/activate`, undefined],
    ['deleteNaviSDKAuthToken', () => api.deleteNaviSDKAuthToken(7), 'POST', `${T}/7/delete`, undefined],
  ] as const)('%s calls %s %s', async (_, call, method, path, body) => {
    await call();
    const [used, unused] = method === 'GET' ? [client.apiGet, client.apiPost] : [client.apiPost, client.apiGet];
    expect(unused).not.toHaveBeenCalled();
    expect(used).toHaveBeenCalledExactlyOnceWith(path, body, undefined);
  });
});
