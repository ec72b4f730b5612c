import { describe, expect, it, vi } from 'vitest';
import type { UpdateInfo } from './hostBridge';
import { runAutoUpdate, type AutoUpdateDeps } from './autoUpdate';

function createUpdate(): UpdateInfo {
  return { rid: 7, currentVersion: '1.7.2', version: '1.7.3', date: null, body: null, rawJson: {} };
}

function createDeps(patch: Partial<AutoUpdateDeps> = {}) {
  const logger = { info: vi.fn(), warn: vi.fn() };
  const deps: AutoUpdateDeps = {
    isNativeHost: () => true,
    checkForUpdate: vi.fn(() => Promise.resolve(createUpdate())),
    downloadAndInstallUpdate: vi.fn(() => Promise.resolve()),
    closeResource: vi.fn(() => Promise.resolve()),
    logger,
    ...patch,
  };
  return { deps, logger };
}

describe('automatic update', () => {
  it('downloads and installs a found update, logging both steps', async () => {
    const { deps, logger } = createDeps();
    await runAutoUpdate(deps);
    expect(deps.downloadAndInstallUpdate).toHaveBeenCalledWith(expect.objectContaining({ rid: 7 }));
    expect(logger.info.mock.calls).toEqual([
      ['[updater] found 1.7.3, downloading…'],
      ['[updater] 1.7.3 installed, applies on next launch'],
    ]);
    expect(deps.closeResource).toHaveBeenCalledWith(7);
    expect(logger.warn).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'no update', patch: { checkForUpdate: vi.fn(() => Promise.resolve(null)) }, warned: false },
    { name: 'check fails', patch: { checkForUpdate: vi.fn(() => Promise.reject(new Error('offline'))) }, warned: true },
    { name: 'install fails', patch: { downloadAndInstallUpdate: vi.fn(() => Promise.reject(new Error('bad signature'))) }, warned: true },
  ])('$name: nothing installed, warned: $warned', async ({ patch, warned }) => {
    const { deps, logger } = createDeps(patch);
    await expect(runAutoUpdate(deps)).resolves.toBeUndefined();
    expect(logger.info.mock.calls.some(([text]) => String(text).includes('installed'))).toBe(false);
    expect(logger.warn.mock.calls.length > 0).toBe(warned);
    if (warned) expect(logger.warn.mock.calls[0]?.[0]).toBe('[updater] check/install skipped:');
  });

  it('does nothing outside the native host', async () => {
    const { deps } = createDeps({ isNativeHost: () => false });
    await runAutoUpdate(deps);
    expect(deps.checkForUpdate).not.toHaveBeenCalled();
  });
});
