import {
  checkForUpdate,
  closeResource,
  downloadAndInstallUpdate,
  isNativeHost,
} from './hostBridge';

/** What the automatic update uses; tests pass their own. */
export interface AutoUpdateDeps {
  isNativeHost: () => boolean;
  checkForUpdate: typeof checkForUpdate;
  downloadAndInstallUpdate: typeof downloadAndInstallUpdate;
  closeResource: typeof closeResource;
  logger: Pick<Console, 'info' | 'warn'>;
}

const defaultDeps: AutoUpdateDeps = { isNativeHost, checkForUpdate, downloadAndInstallUpdate, closeResource, logger: console };

let started = false;

/**
 * Checks for a newer version inside the native host and has it installed in the background, to
 * apply at the next start. Failures are logged, never shown; the process is not restarted.
 */
export async function runAutoUpdate(deps: AutoUpdateDeps = defaultDeps): Promise<void> {
  if (!deps.isNativeHost()) return;
  try {
    const update = await deps.checkForUpdate();
    if (!update) return;
    try {
      deps.logger.info(`[updater] found ${update.version}, downloading…`);
      await deps.downloadAndInstallUpdate(update);
      deps.logger.info(`[updater] ${update.version} installed, applies on next launch`);
    } finally {
      await deps.closeResource(update.rid);
    }
  } catch (error) {
    deps.logger.warn('[updater] check/install skipped:', error);
  }
}

/** Starts the automatic update once per page. */
export function startAutoUpdate(): void {
  if (started) return;
  started = true;
  void runAutoUpdate();
}
