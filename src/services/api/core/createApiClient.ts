import type { TFunction } from '../../../i18n';
import { RefreshSessionInvalidError } from '../auth/refreshSessionInvalidError';
import { isApiEnvelope } from './apiEnvelope';
import { envelopeErrorMessage } from './apiErrorMessage';
import { ApiHttpError } from './apiHttpError';

/** One query parameter; absent values are left out, lists repeat the name. */
export type ApiQueryValue = string | number | boolean | null | undefined | readonly (string | number | boolean)[];

/** URL query parameters of a request. */
export type ApiQuery = Readonly<Record<string, ApiQueryValue>>;

/** Per-call options. */
export interface ApiRequestOptions {
  /** Cancels this request only; the cancellation reaches the caller unchanged. */
  signal?: AbortSignal;
  /** Replaces the channel's 30 000 ms time-out. */
  timeoutMs?: number;
  /** Extra headers (the refresh channel's caller sets `Authorization` here). */
  headers?: Readonly<Record<string, string>>;
}

/** A request as a channel sends it; `path` is relative to the base URL and starts with "/". */
export interface ApiRequest {
  method: 'GET' | 'POST';
  path: string;
  query?: ApiQuery;
  body?: unknown;
  options?: ApiRequestOptions;
}

/** A way to the back-end: resolves with the answer's body (the envelope) or fails with `ApiHttpError`. */
export interface ApiChannel {
  request: <T = unknown>(request: ApiRequest) => Promise<T>;
}

/** What a client is built from. */
export interface ApiClientConfig {
  baseUrl: string;
  clientAccessKey: string;
  /** Text lookup for the error messages, called when an error is made. */
  t: TFunction;
  timeoutMs?: number;
  fetch?: typeof fetch;
  /** The interface's language, asked for on every request and sent as Accept-Language, so that
   *  the messages the back-end writes for people come in the language the user chose. */
  language?: () => string;
}

/** The service client: two channels over one base URL plus the session hooks. */
export interface ApiClient {
  /** Client key and bearer token on every request; 401 answers refresh the session and repeat once. */
  main: ApiChannel;
  /** Client key only; the caller sets `Authorization`. Used by the session refresh alone. */
  refresh: ApiChannel;
  get: <T = unknown>(path: string, query?: ApiQuery, options?: ApiRequestOptions) => Promise<T>;
  post: <T = unknown>(path: string, body?: unknown, options?: ApiRequestOptions) => Promise<T>;
  /** The session manager's current access token, asked for on every request. */
  setAccessTokenProvider: (provider: (() => string | null) | null) => void;
  /** The session manager's single-flight refresh; resolves with the new access token, or null when dropped. */
  setTokenRefresher: (refresher: (() => Promise<string | null>) | null) => void;
  /** The routine run once per dead access token (the session logout). */
  setUnauthorizedHandler: (handler: (() => void) | null) => void;
  /** Forgets the token reported last; the logout routine calls this. */
  resetUnauthorizedGuard: () => void;
}

/** Default time-out of both channels. */
export const API_TIMEOUT_MS = 30_000;

interface Answer {
  status: number;
  /** The parsed JSON body, the text when it is not JSON, or null when empty. */
  body: unknown;
  /** The parsed JSON body, or undefined when the body is not JSON. */
  json: unknown;
}

function appendQuery(url: URL, query: ApiQuery | undefined): void {
  for (const [name, value] of Object.entries(query ?? {})) {
    if (value === null || value === undefined) continue;
    const values = Array.isArray(value) ? value : [value];
    for (const item of values) url.searchParams.append(name, String(item));
  }
}

function parseBody(text: string): { body: unknown; json: unknown } {
  if (text === '') return { body: null, json: undefined };
  try {
    const json: unknown = JSON.parse(text);
    return { body: json, json };
  } catch {
    return { body: text, json: undefined };
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Sign-in, refresh and the other "/auth/" operations never go through refresh-and-repeat. */
function isAuthPath(path: string): boolean {
  return path === '/auth' || path.startsWith('/auth/');
}

/** Builds a service client. */
export function createApiClient(config: ApiClientConfig): ApiClient {
  const baseUrl = config.baseUrl.replace(/\/+$/, '');
  const defaultTimeoutMs = config.timeoutMs ?? API_TIMEOUT_MS;
  const fetchImpl: typeof fetch = config.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const { t } = config;

  let accessTokenProvider: (() => string | null) | null = null;
  let tokenRefresher: (() => Promise<string | null>) | null = null;
  let unauthorizedHandler: (() => void) | null = null;
  let lastReportedToken: string | null = null;

  function prepare(request: ApiRequest, bearer: string | null, signal: AbortSignal): Request {
    try {
      const url = new URL(baseUrl + request.path);
      appendQuery(url, request.query);
      const headers = new Headers({ Accept: 'application/json', 'x-beta-api-key': config.clientAccessKey });
      const language = config.language?.();
      if (language) headers.set('Accept-Language', language);
      if (bearer) headers.set('Authorization', `Bearer ${bearer}`);
      for (const [name, value] of Object.entries(request.options?.headers ?? {})) headers.set(name, value);
      let body: string | undefined;
      if (request.method === 'POST') {
        headers.set('Content-Type', 'application/json');
        body = JSON.stringify(request.body ?? {});
      }
      return new Request(url, { method: request.method, headers, body, signal });
    } catch (error) {
      const message = errorText(error);
      throw new ApiHttpError(message || t('apiErrors.configError'), { details: message, cause: error });
    }
  }

  /** Sends once; resolves with any HTTP answer, fails only when no answer came. */
  async function send(request: ApiRequest, bearer: string | null): Promise<Answer> {
    const callerSignal = request.options?.signal;
    callerSignal?.throwIfAborted();
    const timeoutMs = request.options?.timeoutMs ?? defaultTimeoutMs;
    const controller = new AbortController();
    const prepared = prepare(request, bearer, controller.signal);
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    const forwardAbort = () => controller.abort(callerSignal?.reason);
    callerSignal?.addEventListener('abort', forwardAbort, { once: true });
    try {
      const response = await fetchImpl(prepared);
      const text = await response.text();
      return { status: response.status, ...parseBody(text) };
    } catch (error) {
      if (callerSignal?.aborted) throw callerSignal.reason;
      const details = timedOut ? `timeout of ${timeoutMs} ms exceeded` : errorText(error);
      throw new ApiHttpError(t('apiErrors.networkNoResponse'), { details, cause: error });
    } finally {
      clearTimeout(timer);
      callerSignal?.removeEventListener('abort', forwardAbort);
    }
  }

  function answerError(request: ApiRequest, answer: Answer): ApiHttpError {
    const { status } = answer;
    if (isApiEnvelope(answer.json)) {
      const message = envelopeErrorMessage(t, status, request.path, answer.json);
      return new ApiHttpError(message, { status, code: answer.json.code, details: answer.body });
    }
    return new ApiHttpError(t('apiErrors.unparseableResponse', { status }), { status, code: status, details: answer.body });
  }

  function settle<T>(request: ApiRequest, answer: Answer): T {
    if (answer.status >= 200 && answer.status < 300) return answer.body as T;
    throw answerError(request, answer);
  }

  function sessionExpired(answer: Answer): ApiHttpError {
    return new ApiHttpError(t('apiErrors.status401'), { status: 401, code: 401, details: answer.body });
  }

  /** Logs out once per dead token, and only when it is still the session's current token. */
  function runUnauthorizedCheck(sentToken: string | null): void {
    if (!sentToken) return;
    if (sentToken !== accessTokenProvider?.() || sentToken === lastReportedToken) return;
    lastReportedToken = sentToken;
    unauthorizedHandler?.();
  }

  const main: ApiChannel = {
    async request<T>(request: ApiRequest): Promise<T> {
      const token = accessTokenProvider?.() ?? null;
      const first = await send(request, token);
      if (first.status !== 401) return settle<T>(request, first);
      if (isAuthPath(request.path)) {
        runUnauthorizedCheck(token);
        return settle<T>(request, first);
      }
      let renewed: string | null;
      try {
        renewed = tokenRefresher ? await tokenRefresher() : null;
      } catch (error) {
        if (error instanceof RefreshSessionInvalidError) runUnauthorizedCheck(token);
        throw sessionExpired(first);
      }
      if (!renewed) throw sessionExpired(first);
      const repeated = await send(request, renewed);
      if (repeated.status === 401) {
        runUnauthorizedCheck(renewed);
        throw sessionExpired(repeated);
      }
      return settle<T>(request, repeated);
    },
  };

  const refresh: ApiChannel = {
    async request<T>(request: ApiRequest): Promise<T> {
      return settle<T>(request, await send(request, null));
    },
  };

  return {
    main,
    refresh,
    get: (path, query, options) => main.request({ method: 'GET', path, query, options }),
    post: (path, body, options) => main.request({ method: 'POST', path, body, options }),
    setAccessTokenProvider: (provider) => {
      accessTokenProvider = provider;
    },
    setTokenRefresher: (refresher) => {
      tokenRefresher = refresher;
    },
    setUnauthorizedHandler: (handler) => {
      unauthorizedHandler = handler;
    },
    resetUnauthorizedGuard: () => {
      lastReportedToken = null;
    },
  };
}
