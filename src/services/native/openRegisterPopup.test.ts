// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openRegisterPopup } from './openRegisterPopup';

const PAGE = 'http://127.0.0.1:6590/register?windowMode=autoclose';

afterEach(() => {
  delete window.__CREWDESK_HOST__;
});

describe('registration page', () => {
  it('opens in the system browser inside the host', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__CREWDESK_HOST__ = { invoke, createChannel: () => 1, closeChannel: () => {}, version: '1.7.2', platform: 'linux' };
    const open = vi.spyOn(window, 'open');
    await openRegisterPopup(PAGE);
    expect(invoke).toHaveBeenCalledWith('opener.openUrl', { url: PAGE });
    expect(open).not.toHaveBeenCalled();
  });

  it('logs a failure of the host opener', async () => {
    window.__CREWDESK_HOST__ = { invoke: () => Promise.reject(new Error('no browser')), createChannel: () => 1, closeChannel: () => {}, version: '1.7.2', platform: 'linux' };
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await openRegisterPopup(PAGE);
    expect(error).toHaveBeenCalledWith('[openRegisterPopup] openUrl failed:', expect.any(Error));
  });

  it.each([
    { name: 'a small window', popup: {} as Window, calls: [[PAGE, 'register', 'width=600,height=700,scrollbars=yes']] },
    { name: 'a tab when the window is refused', popup: null, calls: [[PAGE, 'register', 'width=600,height=700,scrollbars=yes'], [PAGE, '_blank', 'noopener']] },
  ])('opens $name in a browser', async ({ popup, calls }) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(popup);
    await openRegisterPopup(PAGE);
    expect(open.mock.calls).toEqual(calls);
  });
});
