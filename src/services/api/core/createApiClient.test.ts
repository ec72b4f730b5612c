import { describe, expect, it, vi } from 'vitest';
import type { TFunction } from '../../../i18n';
import { abortReason } from '../../../utils/async/abortReason';
import { RefreshSessionInvalidError } from '../auth/refreshSessionInvalidError';
import { isApiSuccess } from './apiEnvelope';
import { ApiHttpError } from './apiHttpError';
import { createApiClient, type ApiClient } from './createApiClient';

/** Texts show their key and status, so the tests can tell which message was chosen. */
const t = ((key: string, params?: { status?: number }) => (params?.status ? `${key}(${params.status})` : key)) as TFunction;

type Responder = (request: Request) => Response | Promise<Response>;

function createClient(respond: Responder): { client: ApiClient; fetch: ReturnType<typeof vi.fn> } {
  const fetch = vi.fn((input: RequestInfo | URL) => Promise.resolve(respond(input as Request)));
  const client = createApiClient({ baseUrl: 'http://api.test/crewdesk-api/', clientAccessKey: '1234-5678-pilot', t, fetch });
  return { client, fetch };
}

const envelope = (code: number, message: string, data: unknown = null) => JSON.stringify({ code, message, data });
const answer = (status: number, body: string | null) => () => new Response(body, { status });

async function failure(promise: Promise<unknown>): Promise<ApiHttpError> {
  const error: unknown = await promise.then(
    () => null,
    (caught: unknown) => caught,
  );
  if (!(error instanceof ApiHttpError)) throw new Error(`expected an ApiHttpError, got ${String(error)}`);
  return error;
}

describe('error messages', () => {
  it.each([
    { name: '400 validation mentioning a route', status: 400, body: envelope(400, 'Route DCT ABC is invalid'), path: '/dispatch/route/parse', message: 'Route DCT ABC is invalid', code: 400 },
    { name: '400 validation matching no pattern', status: 400, body: envelope(400, 'field x is missing'), path: '/user/notes', message: 'apiErrors.status400', code: 400 },
    { name: '400 validation on the pass-through path', status: 400, body: envelope(400, 'fuel policy unknown'), path: '/dispatch/ofp/calculate', message: 'fuel policy unknown', code: 400 },
    { name: '400 validation, pattern in another case', status: 400, body: envelope(400, 'No SIMBRIEF plan'), path: '/x', message: 'No SIMBRIEF plan', code: 400 },
    { name: '400 with an application code', status: 400, body: envelope(4001, 'quota used up'), path: '/x', message: 'quota used up', code: 4001 },
    { name: '409 with a message', status: 409, body: envelope(409, 'too many pins'), path: '/user/pinboard', message: 'too many pins', code: 409 },
    { name: '409 with an empty message', status: 409, body: envelope(409, ''), path: '/user/pinboard', message: 'apiErrors.requestFailed(409)', code: 409 },
    { name: '409 without a body', status: 409, body: null, path: '/user/pinboard', message: 'apiErrors.unparseableResponse(409)', code: 409 },
    { name: '404 envelope without a message', status: 404, body: envelope(404, ' '), path: '/x', message: 'apiErrors.status404', code: 404 },
    { name: '502 with an HTML page', status: 502, body: '<html><body>Bad Gateway</body></html>', path: '/x', message: 'apiErrors.unparseableResponse(502)', code: 502 },
  ])('$name', async ({ status, body, path, message, code }) => {
    const { client } = createClient(answer(status, body));
    const error = await failure(client.post(path, {}));
    expect({ message: error.message, status: error.status, code: error.code }).toEqual({ message, status, code });
    expect(error.details).toEqual(body === null ? null : body.startsWith('{') ? JSON.parse(body) : body);
  });

  it('hands a failure envelope inside a successful answer to the caller', async () => {
    const { client } = createClient(answer(200, envelope(5001, 'no such airport')));
    const result = await client.get('/info/airport/icao/XXXX');
    expect(result).toEqual({ code: 5001, message: 'no such airport', data: null });
    expect(isApiSuccess(result)).toBe(false);
  });

  it('reports a request without an answer as a network failure', async () => {
    const { client } = createClient(() => Promise.reject(new TypeError('connection refused')));
    const error = await failure(client.get('/health'));
    expect({ message: error.message, status: error.status, details: error.details }).toEqual({
      message: 'apiErrors.networkNoResponse',
      status: undefined,
      details: 'connection refused',
    });
  });

  it('passes a cancellation through unchanged', async () => {
    const { client } = createClient((request) => new Promise((_, reject) => request.signal.addEventListener('abort', () => reject(abortReason(request.signal)))));
    const controller = new AbortController();
    const pending = client.get('/search/text', { keyword: 'ZSAM' }, { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('requests', () => {
  it('sends the client key, the bearer token, the query and the JSON body', async () => {
    const { client, fetch } = createClient(answer(200, envelope(0, 'ok', {})));
    client.setAccessTokenProvider(() => 'token-1');
    await client.get('/search/text', { keyword: 'Z S', page: '1', skipped: undefined });
    await client.post('/user/history/add', { item_type: 'airport', item_id: 7 });
    const [get, post] = fetch.mock.calls.map(([request]) => request as Request);
    expect(get?.url).toBe('http://api.test/crewdesk-api/search/text?keyword=Z+S&page=1');
    expect(get?.headers.get('x-beta-api-key')).toBe('1234-5678-pilot');
    expect(get?.headers.get('authorization')).toBe('Bearer token-1');
    await expect(post?.json()).resolves.toEqual({ item_type: 'airport', item_id: 7 });
  });

  it("sends the interface's language as it is when each request is made", async () => {
    let language = 'zh-CN';
    const fetch = vi.fn((input: RequestInfo | URL) => {
      void input;
      return Promise.resolve(new Response(envelope(0, 'ok', {})));
    });
    const client = createApiClient({ baseUrl: 'http://api.test/crewdesk-api', clientAccessKey: 'k', t, fetch, language: () => language });
    await client.get('/health');
    language = 'ja-JP';
    await client.post('/user/history', {});
    const sent = fetch.mock.calls.map(([request]) => (request as Request).headers.get('accept-language'));
    expect(sent).toEqual(['zh-CN', 'ja-JP']);
  });
});

/** A back-end whose session accepts one access token at a time. */
function createSessionServer() {
  const server = { acceptedToken: 'fresh', issuedToken: 'fresh', refreshOutcome: 'accept' as 'accept' | 'reject', onRequest: () => {} };
  const { client, fetch } = createClient((request) => {
    server.onRequest();
    const bearer = request.headers.get('authorization')?.replace('Bearer ', '');
    return bearer === server.acceptedToken ? new Response(envelope(200, 'ok', { bearer })) : new Response(envelope(401, 'expired'), { status: 401 });
  });
  let current = 'stale';
  const logout = vi.fn(() => {
    current = '';
  });
  const refresh = vi.fn(async () => {
    await Promise.resolve();
    if (server.refreshOutcome === 'reject') throw new RefreshSessionInvalidError();
    current = server.issuedToken;
    return current;
  });
  client.setAccessTokenProvider(() => current || null);
  client.setUnauthorizedHandler(logout);
  // One shared refresh, as the session manager provides it.
  let inFlight: Promise<string | null> | null = null;
  client.setTokenRefresher(() => (inFlight ??= refresh().finally(() => (inFlight = null))));
  return { server, client, fetch, logout, refresh, setCurrent: (token: string) => (current = token) };
}

describe('401 refresh and repeat', () => {
  it('ten parallel 401s share one refresh and each repeat once with the new token', async () => {
    const { client, fetch, refresh, logout } = createSessionServer();
    const results = await Promise.all(Array.from({ length: 10 }, (_, i) => client.get(`/user/history?n=${i}`)));
    expect(results.every((result) => isApiSuccess(result))).toBe(true);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledTimes(20);
    expect(logout).not.toHaveBeenCalled();
  });

  it('ten parallel 401s with a rejected refresh log out once', async () => {
    const { server, client, refresh, logout } = createSessionServer();
    server.refreshOutcome = 'reject';
    const errors = await Promise.all(Array.from({ length: 10 }, () => failure(client.get('/user/pinboard'))));
    expect(errors.map((error) => [error.message, error.status, error.code])).toEqual(Array(10).fill(['apiErrors.status401', 401, 401]));
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(logout).toHaveBeenCalledTimes(1);
  });

  it('a 401 after a successful refresh fails as expired and logs out once', async () => {
    const { server, client, logout } = createSessionServer();
    server.acceptedToken = 'none';
    const error = await failure(client.get('/user/history'));
    expect([error.message, error.status]).toEqual(['apiErrors.status401', 401]);
    expect(logout).toHaveBeenCalledTimes(1);
  });

  it('a request that failed with an older token does not log out a newer session', async () => {
    const { server, client, logout, setCurrent } = createSessionServer();
    server.refreshOutcome = 'reject';
    // A new session begins while the request with the old token is on its way.
    server.onRequest = () => setCurrent('newer');
    await failure(client.get('/user/history'));
    expect(logout).not.toHaveBeenCalled();
  });

  it('a wrong password neither refreshes nor sends the record again', async () => {
    const { client, fetch, refresh } = createSessionServer();
    const error = await failure(client.post('/auth/login/pre-auth', { username: 'pilot' }));
    expect([error.status, error.message]).toEqual([401, 'expired']);
    expect(refresh).not.toHaveBeenCalled();
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
