// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { t } from '../../../i18n';
import { flush, render, type Rendered } from '../../../test/render';
import { waitForState } from '../../../test/waitForState';

const backend = vi.hoisted(() => ({ oidcCallback: vi.fn(), oidcStart: vi.fn(), loginPreAuth: vi.fn(), authRefresh: vi.fn(), authLogout: vi.fn() }));
vi.mock('../../../services/api/services/auth', () => backend);

const { OidcLoginView } = await import('./OidcLoginView');

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  window.history.replaceState(null, '', '/');
});

describe('identity-provider sign-in', () => {
  it('on a return with an error, drops the query and fails without calling the back-end', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    window.history.replaceState(null, '', '/?code=c&state=s&error=access_denied&error_description=no');
    view = await render(<OidcLoginView />);
    await flush();
    expect(window.location.search).toBe('');
    expect(view.container.querySelector('[data-nv-login-error]')?.textContent).toBe(t('login.oidcFailed'));
    expect(backend.oidcCallback).not.toHaveBeenCalled();
  });

  it('refuses an authorisation address that is not a web address', async () => {
    backend.oidcStart.mockResolvedValue({ code: 0, message: '', data: { authorization_url: 'javascript:alert(1)' } });
    view = await render(<OidcLoginView />);
    view.container.querySelector<HTMLButtonElement>('.nv-login-form__submit')?.click();
    // Had the page been sent there, no error would be shown.
    await waitForState(() => expect(view?.container.querySelector('[data-nv-login-error]')?.textContent).toBe(t('login.oidcStartFailed')));
  });
});
