import { describe, expect, it } from 'vitest';
import { APP_RELEASES } from '../../configs/app/appVersionConfig';
import { resolveCurrentRelease } from './currentRelease';

describe('current release', () => {
  it.each([
    ['1.7.2', '1.7.2', '2026-10-25', 'release'],
    ['1.7.2 R12', '1.7.2', '2026-10-25', 'release'],
    ['1.6.3 R2', '1.6.3', '2026-10-12', 'release'],
    ['1.5.1', '1.5.1', '2026-08-21', 'pre-release'],
    ['1.7.2R12', '1.7.2R12', '', 'pre-release'],
    ['9.9.9', '9.9.9', '', 'pre-release'],
  ])('running %s shows release %s dated %j (%s)', (running, version, date, tag) => {
    const { release, displayVersion } = resolveCurrentRelease(running, APP_RELEASES);
    expect(release).toMatchObject({ version, date, tag });
    expect(displayVersion).toBe(running);
  });
});
