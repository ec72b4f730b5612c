// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { flush, render, type Rendered } from '../test/render';
import type { ConsoleSession } from './adminSession';
import { t } from './adminTexts';

// The pages load their lists at once; they answer nothing here.
const never = () => new Promise(() => {});
vi.mock('./adminApi', () => ({ getCachedAirports: never, listNaviSDKAuthTokens: never, getFetchTaskStatus: never }));

const { AdminApp } = await import('./AdminApp');

function createSession(signedIn: boolean): ConsoleSession & { end: () => void } {
  let listener: (() => void) | null = null;
  return {
    whenReady: () => Promise.resolve(),
    signedIn: () => signedIn,
    onEnded: (next) => {
      listener = next;
      return () => (listener = null);
    },
    end: () => listener?.(),
  };
}

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

describe('the console page', () => {
  it('without a session shows only the title, the hint and the way to sign in', async () => {
    view = await render(<AdminApp session={createSession(false)} />);
    await flush();
    const texts = [...view.container.querySelectorAll('h1, p, button')].map((element) => element.textContent);
    expect(texts).toEqual([t('admin.title'), t('admin.gate.hint'), t('admin.gate.goToSignIn')]);
    expect(view.container.querySelector('nav')).toBeNull();
  });

  it('with a session shows the three pages, and falls back to the hint when the session ends', async () => {
    const session = createSession(true);
    view = await render(<AdminApp session={session} />);
    await flush();
    const items = [...view.container.querySelectorAll('[data-adm-nav]')];
    expect(items.map((item) => item.textContent)).toEqual([t('admin.nav.settings'), t('admin.nav.cache'), t('admin.nav.tokens')]);
    expect(view.container.querySelector('[data-adm-nav="cache"]')?.getAttribute('aria-current')).toBe('page');
    session.end();
    await flush();
    expect(view.container.querySelector('[data-adm-gate]')).not.toBeNull();
    expect(view.container.querySelector('nav')).toBeNull();
  });
});
