// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appInitStore } from '../../store/appInitStore';
import { flush, render, type Rendered } from '../../test/render';

const session = vi.hoisted(() => ({
  ready: Promise.resolve(),
  valid: false,
}));

vi.mock('../../services/api/auth/tokenManager', () => ({
  whenSessionReady: () => session.ready,
  hasValidSession: () => session.valid,
  getAccessToken: () => (session.valid ? 'token' : null),
  init: () => {},
  setTokens: () => {},
}));

const { SignInGate } = await import('./SignInGate');

let view: Rendered | null = null;
beforeEach(() => {
  appInitStore.getState().setRenderMode('login');
});
afterEach(() => {
  view?.unmount();
  view = null;
  window.history.replaceState(null, '', '/');
});

const shown = () => ({
  signIn: view?.container.querySelector('[data-nv-login-shell]') !== null,
  loading: view?.container.querySelector('.nv-loading-screen') !== null,
});

describe('SignInGate', () => {
  it('shows the sign-in view at once on the return from the identity provider', async () => {
    session.ready = new Promise(() => {});
    window.history.replaceState(null, '', '/?code=abc&state=xyz');
    view = await render(<SignInGate />);
    expect(shown()).toEqual({ signIn: true, loading: false });
  });

  it('waits for the session check on the loading view, then asks for sign-in without a session', async () => {
    let finish: () => void = () => {};
    session.ready = new Promise<void>((resolve) => (finish = resolve));
    session.valid = false;
    view = await render(<SignInGate />);
    expect(shown()).toEqual({ signIn: false, loading: true });
    finish();
    await flush();
    expect(shown()).toEqual({ signIn: true, loading: false });
    expect(appInitStore.getState().renderMode).toBe('login');
  });

  it('goes straight into the application with a valid session', async () => {
    session.ready = Promise.resolve();
    session.valid = true;
    view = await render(<SignInGate />);
    await flush();
    expect(appInitStore.getState().renderMode).toBe('app');
    expect(shown().signIn).toBe(false);
  });
});
