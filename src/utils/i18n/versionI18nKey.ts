/** The locale key of a release ("1.7.2" → "v1_7_2"), as used under `app.release.notes`. */
export function versionI18nKey(version: string): string {
  return `v${version.trim().replace(/\./g, '_')}`;
}
