import { useEffect, useState, type ReactNode, type TransitionEventHandler } from 'react';
import background1 from '../../../assets/login/1.jpg';
import background2 from '../../../assets/login/2.jpg';
import background3 from '../../../assets/login/3.jpg';
import background4 from '../../../assets/login/4.jpg';
import background5 from '../../../assets/login/5.jpg';
import { APP_PRODUCT_NAME } from '../../../configs/app/appVersionConfig';
import './LoginScreenShell.css';

/** The sign-in backgrounds, in the order they follow one another. */
export const LOGIN_BACKGROUNDS: readonly string[] = [background1, background2, background3, background4, background5];
/** Each background stays this long before the next one fades in (over 1200 ms, in the style sheet). */
export const LOGIN_BACKGROUND_INTERVAL_MS = 5000;

/** The screen both sign-in views share: cross-fading pictures, a veil, and the logo card holding the view. */
export function LoginScreenShell({
  leaving = false,
  onTransitionEnd,
  children,
}: {
  leaving?: boolean;
  onTransitionEnd?: TransitionEventHandler<HTMLElement>;
  children?: ReactNode;
}) {
  const [active, setActive] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setActive((index) => (index + 1) % LOGIN_BACKGROUNDS.length), LOGIN_BACKGROUND_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);

  return (
    <main
      className={leaving ? 'nv-login nv-login--leaving' : 'nv-login'}
      data-nv-login-shell
      data-nv-bleed-top
      onTransitionEnd={onTransitionEnd}
    >
      {LOGIN_BACKGROUNDS.map((source, index) => (
        <div
          key={source}
          className="nv-login__background"
          data-active={index === active ? 'true' : 'false'}
          style={{ backgroundImage: `url(${source})` }}
          aria-hidden="true"
        />
      ))}
      <div className="nv-login__veil" aria-hidden="true" />
      <div className="nv-login__center">
        <section className="nv-login__card">
          <img className="nv-login__logo" src="/logo.png" alt="" width={144} height={144} />
          <h1 className="nv-login__brand">{APP_PRODUCT_NAME}</h1>
          {children}
        </section>
      </div>
    </main>
  );
}
