import { useEffect, useState } from 'react';
import type { ConsoleSession } from './adminSession';
import { t } from './adminTexts';
import { CachePage } from './cache/CachePage';
import { SettingsPage } from './settings/SettingsPage';
import { TokensPage } from './tokens/TokensPage';

/** The console's pages, in the order of the side navigation. */
export const ADMIN_PAGES = ['settings', 'cache', 'tokens'] as const;

/** One page of the console. */
export type AdminPage = (typeof ADMIN_PAGES)[number];

const PAGE_ICONS: Readonly<Record<AdminPage, string>> = {
  settings: 'M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM19 12l2-1.5-2-3.5-2.4.8a7 7 0 0 0-1.6-.9L14.5 4h-5L9 6.9a7 7 0 0 0-1.6.9L5 7 3 10.5 5 12l-2 1.5L5 17l2.4-.8a7 7 0 0 0 1.6.9l.5 2.9h5l.5-2.9a7 7 0 0 0 1.6-.9L19 17l2-3.5z',
  cache: 'M4 6c0-1.7 3.6-3 8-3s8 1.3 8 3-3.6 3-8 3-8-1.3-8-3zM4 6v12c0 1.7 3.6 3 8 3s8-1.3 8-3V6M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3',
  tokens: 'M8 19a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM10.8 12.2L20 3M17 6l2.5 2.5M14.5 8.5l2 2',
};

type SessionState = 'checking' | 'signed-out' | 'signed-in';

function SignInHint() {
  return (
    <main className="adm-gate" data-adm-gate="">
      <h1>{t('admin.title')}</h1>
      <p>{t('admin.gate.hint')}</p>
      <button type="button" className="adm-button adm-button--primary" onClick={() => window.location.assign('/')}>
        {t('admin.gate.goToSignIn')}
      </button>
    </main>
  );
}

/** The console: the sign-in hint without a session, else the side navigation and one page. */
export function AdminApp({ session, initialPage = 'cache' }: { session: ConsoleSession; initialPage?: AdminPage }) {
  const [state, setState] = useState<SessionState>('checking');
  const [page, setPage] = useState<AdminPage>(initialPage);
  const [dark, setDark] = useState(false);

  useEffect(() => {
    let live = true;
    void session.whenReady().then(() => {
      if (live) setState(session.signedIn() ? 'signed-in' : 'signed-out');
    });
    const stop = session.onEnded(() => setState('signed-out'));
    return () => {
      live = false;
      stop();
    };
  }, [session]);

  useEffect(() => {
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  }, [dark]);

  if (state === 'checking') return null;
  if (state === 'signed-out') return <SignInHint />;
  return (
    <div className="adm-shell" data-adm-shell="">
      <nav className="adm-nav" aria-label={t('admin.nav.label')}>
        <div className="adm-nav__brand">{t('admin.title')}</div>
        {ADMIN_PAGES.map((item) => (
          <button key={item} type="button" className="adm-nav__item" aria-current={page === item ? 'page' : undefined} onClick={() => setPage(item)} data-adm-nav={item}>
            <svg viewBox="0 0 24 24" aria-hidden="true">
              <path d={PAGE_ICONS[item]} />
            </svg>
            {t(`admin.nav.${item}`)}
          </button>
        ))}
      </nav>
      <main className="adm-main">
        {page === 'settings' ? <SettingsPage dark={dark} onDarkChange={setDark} /> : null}
        {page === 'cache' ? <CachePage /> : null}
        {page === 'tokens' ? <TokensPage /> : null}
      </main>
    </div>
  );
}
