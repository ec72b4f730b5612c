import { APP_PRODUCT_NAME, APP_PRODUCT_SUBTITLE } from '../../../configs/app/appVersionConfig';
import { useTranslation } from '../../../i18n';
import './LoginScreenShell.css';

/** The sign-in view's frame: the logo card. The sign-in form arrives with the sign-in work. */
export function LoginScreenShell() {
  const { t } = useTranslation();
  return (
    <div className="nv-login" data-nv-login-shell data-nv-bleed-top>
      <div className="nv-login__card">
        <img className="nv-login__logo" src="/logo.png" alt="" width={72} height={72} />
        <div className="nv-login__brand">{APP_PRODUCT_NAME}</div>
        <div className="nv-login__subtitle">{APP_PRODUCT_SUBTITLE}</div>
        <p className="nv-login__message" role="note">
          {t('login.unavailable')}
        </p>
      </div>
    </div>
  );
}
