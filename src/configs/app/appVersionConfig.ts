import { BUILD_ENV } from './buildEnv';

/** One entry of the release history. */
export interface AppRelease {
  version: string;
  /** As published; 1.6.2's date has no leading zero. */
  date: string;
  title: string;
  tag: 'release' | 'pre-release';
}

export const APP_PRODUCT_NAME = 'Altivo CrewDesk';
export const APP_PRODUCT_SUBTITLE = 'Navora OS';
/** The running version; config/build.json and the first release below must agree. */
export const APP_VERSION: string = BUILD_ENV.product.version;

/** Release history, newest first. */
export const APP_RELEASES: readonly AppRelease[] = [
  { version: '1.7.2', date: '2026-10-25', title: 'Release', tag: 'release' },
  { version: '1.7.0', date: '2026-10-16', title: 'Release', tag: 'release' },
  { version: '1.6.3', date: '2026-10-12', title: 'Release', tag: 'release' },
  { version: '1.6.2', date: '2026-10-2', title: 'Release', tag: 'release' },
  { version: '1.6.0', date: '2026-09-28', title: 'Release', tag: 'release' },
  { version: '1.5.1', date: '2026-08-21', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.4.1', date: '2026-08-09', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.4.0', date: '2026-07-30', title: 'Public Beta & Release Candidate', tag: 'pre-release' },
  { version: '1.3.2', date: '2026-07-27', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.3.1', date: '2026-07-24', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.3.0', date: '2026-07-21', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.2.1', date: '2026-07-13', title: 'Beta Test Release', tag: 'pre-release' },
  { version: '1.2.0', date: '2026-07-10', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.1.0', date: '2026-07-09', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.4', date: '2026-07-06', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.3', date: '2026-07-03', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.2', date: '2026-07-02', title: 'Beta Test', tag: 'pre-release' },
];

/** The release record of a version, if it is in the history. */
export function findRelease(version: string): AppRelease | undefined {
  return APP_RELEASES.find((release) => release.version === version);
}

/** Release date of the running version. */
export const APP_RELEASE_DATE: string = findRelease(APP_VERSION)?.date ?? BUILD_ENV.product.releaseDate;
