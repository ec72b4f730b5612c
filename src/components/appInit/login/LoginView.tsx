import { authEnv } from '../../../configs/auth/authEnv';
import { OidcLoginView } from './OidcLoginView';
import { TraditionalLoginView } from './TraditionalLoginView';

/** The sign-in view this build uses. */
export function LoginView() {
  return authEnv.oidcEnabled ? <OidcLoginView /> : <TraditionalLoginView />;
}
