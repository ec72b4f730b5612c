import type { LocaleTree } from '../localeTypes';

/** English texts. */
const enUS = {
  common: {
    loading: 'Loading…',
  },
  compatibility: {
    title: 'This environment isn’t supported',
    subtitle:
      'CrewDesk needs a few browser features that are missing or turned off here. Update your browser or system, then check again.',
    retry: 'Check again',
    check: {
      browser: 'Browser engine',
      webgl2: 'WebGL 2 graphics',
      features: 'Core web features',
      modules: 'WebAssembly modules',
      network: 'Network connection',
      unknown: 'Environment check',
    },
    detail: {
      ie11: 'Internet Explorer 11 is not supported. Please use a current browser such as Chrome, Edge, Firefox or Safari.',
      webgl2Unsupported:
        'This device or browser cannot create the WebGL 2 context the map needs. Turn on hardware acceleration or update your graphics driver.',
      webgl2Error: 'The graphics system reported an error while WebGL 2 was being checked.',
      featuresMissing: 'Missing: {{missing}}',
      modulesUnsupported: 'This browser cannot run WebAssembly, which sign-in and route calculation depend on.',
      modulesCompile:
        'A WebAssembly module could not be compiled or started. A security policy or a browser extension may be blocking it.',
      networkTimeout: 'The connectivity check did not answer in time. Some data may stay unavailable until the network is back.',
      checkError: 'The check stopped with an unexpected error.',
    },
  },
  errors: {
    bsodTitle: 'CrewDesk ran into a problem and this part needs to restart.',
    bsodSubtitle: 'We collected the error details below. Reloading the page usually gets you going again.',
    bsodInfoHeader: 'Error details',
    bsodReloadPre: 'Press',
    bsodReloadOr: 'or',
    bsodReloadButton: 'Reload the page',
    offlineNotice: 'You’re offline. CrewDesk carries on as soon as the connection is back.',
  },
  nav: {
    airports: 'Airports',
    search: 'Search',
    dispatch: 'Dispatch',
    airportOps: 'Airport Ops',
    traffic: 'Traffic',
    ownship: 'Ownship',
    personal: 'Me',
    settings: 'Settings',
  },
  login: {
    unavailable: 'Sign-in is not available in this version yet.',
  },
} satisfies LocaleTree;

export default enUS;
