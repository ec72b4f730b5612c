/** Service addresses the interface talks to (from config/build.json). */
export interface BuildServices {
  apiBaseUrl: string;
  networkBaseUrl: string;
  navdataBaseUrl: string;
  radarIndexUrl: string;
  weatherFieldBaseUrl: string;
  elevationTileUrl: string;
  imageryTileUrl: string;
  connectivityCheckUrl: string;
  registerUrl: string;
  webFontCssBaseUrl: string;
  webFontFileOrigin: string;
}

/** The compile-time settings of this build. */
export interface BuildEnv {
  product: {
    name: string;
    displayName: string;
    subtitle: string;
    version: string;
    releaseDate: string;
  };
  hostOrigin: string;
  services: BuildServices;
  updateEndpoint: string;
  oidcEnabled: boolean;
  /** Sent with every back-end request; not a secret towards the user, but never logged. */
  clientAccessKey: string;
  /** The credential sealing module's key (base64, 32 bytes) and vector (base64, 16 bytes), shared with the back-end; never logged. */
  sealing: { key: string; iv: string };
}

/** The settings this bundle was built with. */
export const BUILD_ENV: BuildEnv = __CREWDESK_BUILD_ENV__;
