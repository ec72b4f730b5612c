import { APP_PRODUCT_NAME, APP_RELEASE_DATE, APP_VERSION } from './appVersionConfig';

/** One line of the version animation: a task on the left, its status on the right. */
export interface PlaybackStatusLine {
  text: string;
  status: string;
}

/** Colour of a status before it completes, and after. */
export const PLAYBACK_STATUS_PENDING_COLOR = '#eab308';
export const PLAYBACK_STATUS_DONE_COLOR = '#22c55e';

/** The four lines above the status list; fixed English in every language. */
export const PLAYBACK_HEADER_LINES: readonly string[] = [
  `${APP_PRODUCT_NAME} OS v${APP_VERSION}`,
  'Copyright (C) 2026 Altivo Flight Systems Engineering Team',
  `BIOS Update Date: ${APP_RELEASE_DATE}`,
  'Verifying DMI Pool Data ........... Update OK',
];

/** The sixteen status lines, in the order they appear. */
export const PLAYBACK_STATUS_LINES: readonly PlaybackStatusLine[] = [
  { text: 'Mounting root filesystem', status: '[  OK  ]' },
  { text: 'Started Kernel Module Loader', status: '[  OK  ]' },
  { text: 'Initializing Core Services', status: 'RUNNING' },
  { text: 'Starting Map Engine v3.21', status: '[  OK  ]' },
  { text: 'Loading Airport Database', status: '[  OK  ]' },
  { text: 'Loading Navigation Charts', status: 'RUNNING' },
  { text: 'Initializing Weather Services', status: '[  OK  ]' },
  { text: 'Establishing Data Links', status: '[  OK  ]' },
  { text: 'Synchronizing Flight Data', status: 'RUNNING' },
  { text: 'Loading Aircraft Performance Profiles', status: '[  OK  ]' },
  { text: 'Initializing User Session', status: '[  OK  ]' },
  { text: 'Configuring Display Parameters', status: 'RUNNING' },
  { text: 'Loading Liquid Glass Engine', status: '[  OK  ]' },
  { text: 'Starting AI Assist Module', status: '[  OK  ]' },
  { text: 'Finalizing System Initialization', status: 'RUNNING' },
  { text: 'Navora OS Ready for Launch', status: 'READY' },
];
