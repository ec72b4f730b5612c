// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../../test/render';
import { waitForState } from '../../test/waitForState';
import { t } from '../adminTexts';
import type { ProviderToken } from '../adminTypes';
import { click, find, typeInto } from '../test/dom';
import { createJwt } from '../test/jwt';

const api = vi.hoisted(() => ({
  listNaviSDKAuthTokens: vi.fn(),
  createNaviSDKAuthToken: vi.fn(),
  activateNaviSDKAuthToken: vi.fn(),
  deleteNaviSDKAuthToken: vi.fn(),
}));
vi.mock('../adminApi', () => api);

const { TokensPage } = await import('./TokensPage');

const ok = <T,>(data: T) => Promise.resolve({ code: 0, message: 'ok', data });
const createToken = (pk_id: number, patch: Partial<ProviderToken>): ProviderToken => ({
  pk_id,
  access_token: 'short',
  refresh_token: 'r',
  created_time: '2026-12-01T08:30:00Z',
  expire_time: '2099-01-01T00:00:00Z',
  is_effective: false,
  note: null,
  ...patch,
});

let view: Rendered | null = null;
beforeEach(() => {
  vi.clearAllMocks();
  api.listNaviSDKAuthTokens.mockImplementation(() =>
    ok({
      tokens: [
        createToken(1, { access_token: 'eyJhbGciOiJIUzI1NiJ9.payload.signature-end', is_effective: true, note: 'main' }),
        createToken(2, { expire_time: '2020-05-06T07:08:09Z' }),
      ],
    }),
  );
});
afterEach(() => {
  view?.unmount();
  view = null;
});

const row = (id: number) => find(document, `[data-adm-token="${id}"]`);
const cells = (id: number) => [...row(id).querySelectorAll('td')].map((cell) => cell.textContent);

describe('the tokens page', () => {
  it('lists tokens with shortened values, states, red expired times and reloads after activating', async () => {
    view = await render(<TokensPage />);
    await waitForState(() => expect(document.querySelectorAll('[data-adm-token]')).toHaveLength(2));
    expect(cells(1).slice(0, 6)).toEqual(['1', 'eyJhbGciOiJI…re-end', '2026-12-01 08:30', '2099-01-01 00:00', t('admin.tokens.effective'), 'main']);
    expect(document.body.innerHTML).not.toContain('eyJhbGciOiJIUzI1NiJ9.payload.signature-end');
    expect(cells(2).slice(0, 6)).toEqual(['2', 'short', '2026-12-01 08:30', '2020-05-06 07:08', t('admin.tokens.inactive'), '—']);
    expect(find(row(2), '[data-adm-expired]').className).toContain('adm-tone--bad');
    expect(find(row(1), '[data-adm-expired]').className).not.toContain('adm-tone--bad');
    expect(row(1).querySelector('[data-adm-token-activate]')).toBeNull();

    api.activateNaviSDKAuthToken.mockImplementation(() => ok(null));
    await click(find(row(2), '[data-adm-token-activate]'));
    await waitForState(() => expect(api.listNaviSDKAuthTokens).toHaveBeenCalledTimes(2));
    expect(api.activateNaviSDKAuthToken).toHaveBeenCalledWith(2);

    // Deleting asks once more on the same button.
    api.deleteNaviSDKAuthToken.mockImplementation(() => ok(null));
    await click(find(row(2), '[data-adm-token-delete]'));
    expect(api.deleteNaviSDKAuthToken).not.toHaveBeenCalled();
    expect(find(row(2), '[data-adm-token-delete]').textContent).toBe(t('admin.tokens.confirmDelete'));
    await click(find(row(2), '[data-adm-token-delete]'));
    await waitForState(() => expect(api.listNaviSDKAuthTokens).toHaveBeenCalledTimes(3));
    expect(api.deleteNaviSDKAuthToken).toHaveBeenCalledExactlyOnceWith(2);
  });

  it('fills the expiry from a pasted JWT, leaves it for other tokens, and saves only with the required fields', async () => {
    api.createNaviSDKAuthToken.mockImplementation(() => ok(createToken(3, {})));
    view = await render(<TokensPage />);
    await click(find(document, '[data-adm-token-add]'));
    const field = (name: string) => find<HTMLInputElement | HTMLTextAreaElement>(document, `[data-adm-token-field="${name}"]`);

    await typeInto(field('accessToken'), createJwt({ exp: 1804136767 }));
    expect(field('expireTime').value).toBe('2027-03-04T05:06:07Z');
    await typeInto(field('accessToken'), 'opaque-token');
    expect(field('expireTime').value).toBe('2027-03-04T05:06:07Z');

    await click(find(document, '[data-adm-token-save]'));
    expect(find(document, '[role="dialog"] [role="alert"]').textContent).toBe(t('admin.addToken.required'));
    expect(api.createNaviSDKAuthToken).not.toHaveBeenCalled();

    await typeInto(field('refreshToken'), 'refresh-1');
    await click(find(document, '[role="dialog"] input[role="switch"]'));
    await click(find(document, '[data-adm-token-save]'));
    await waitForState(() => expect(document.querySelector('[role="dialog"]')).toBeNull());
    expect(api.createNaviSDKAuthToken).toHaveBeenCalledExactlyOnceWith(
      { access_token: 'opaque-token', refresh_token: 'refresh-1', expire_time: '2027-03-04T05:06:07Z' },
      true,
    );
    await waitForState(() => expect(api.listNaviSDKAuthTokens).toHaveBeenCalledTimes(2));
  });
});
