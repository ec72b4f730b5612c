import { BUILD_ENV } from '../app/buildEnv';

/** Adds `windowMode=autoclose`, so that the registration page closes its window when it is done. */
export function withAutoClose(url: string): string {
  try {
    const parsed = new URL(url);
    parsed.searchParams.set('windowMode', 'autoclose');
    return parsed.toString();
  } catch {
    return url;
  }
}

/** Sign-in settings of this build. */
export const authEnv = {
  /** Sign-in through an OpenID Connect identity provider instead of user name and password (off). */
  oidcEnabled: BUILD_ENV.oidcEnabled,
  /**
   * Where new accounts are made: the back-end's registration page. No identity provider is
   * configured in this build, so provider mode links to the same page.
   */
  registerUrl: withAutoClose(BUILD_ENV.services.registerUrl),
} as const;
