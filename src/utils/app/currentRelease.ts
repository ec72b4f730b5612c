import type { AppRelease } from '../../configs/app/appVersionConfig';

/** The release shown as the running one, and the version text to show with it. */
export interface CurrentRelease {
  release: AppRelease;
  /** The running version as it is, which a build suffix may extend beyond the release's. */
  displayVersion: string;
}

const BUILD_SUFFIX = /^(.*) R\d+$/;

/**
 * The running version's release; a version with a blank, "R" and digits after it ("1.7.2 R3")
 * falls back to the release without the suffix; an unknown version gets a bare pre-release entry.
 */
export function resolveCurrentRelease(runningVersion: string, releases: readonly AppRelease[]): CurrentRelease {
  const exact = releases.find((release) => release.version === runningVersion);
  if (exact) return { release: exact, displayVersion: runningVersion };
  const suffixed = BUILD_SUFFIX.exec(runningVersion);
  const base = suffixed ? releases.find((release) => release.version === suffixed[1]) : undefined;
  if (base) return { release: base, displayVersion: runningVersion };
  return { release: { version: runningVersion, date: '', title: '', tag: 'pre-release' }, displayVersion: runningVersion };
}
