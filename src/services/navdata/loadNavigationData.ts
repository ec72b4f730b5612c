import type { NavdataCache } from './navdataDb';
import type { NavdataRemote } from './navdataService';
import type { NavdataSectorRecord, NavdataVersion } from '../../types/navdata';

/** Where the loaded data goes. */
export interface NavdataSink {
  publishVersion: (version: NavdataVersion) => void;
  handSectors: (sectors: readonly NavdataSectorRecord[]) => void;
}

/** What the loading did, for logs and tests. */
export type NavdataLoadOutcome = 'updated' | 'update-failed' | 'cache-write-failed' | 'current' | 'offline-cache' | 'offline-empty';

/**
 * Brings the cached ATC sectors up to the service's version. Failures fall back to the cached
 * sectors without a message; a failed update leaves the earlier cache (and its version) in use.
 */
export async function loadNavigationData(remote: NavdataRemote, cache: NavdataCache, sink: NavdataSink, signal?: AbortSignal): Promise<NavdataLoadOutcome> {
  try {
    const [remoteVersion, cached] = await Promise.all([remote.fetchVersion(signal), cache.readCurrentVersion()]);
    sink.publishVersion(remoteVersion);
    const updateDue = !cached || cached.bundle_id !== remoteVersion.bundle_id || cached.version_id !== remoteVersion.version_id;
    if (!updateDue) {
      sink.handSectors(await cache.readSectors());
      return 'current';
    }
    if (cached) sink.handSectors(await cache.readSectors());
    let sectors: NavdataSectorRecord[];
    try {
      sectors = await remote.fetchSectors(remoteVersion.bundle_id, signal);
    } catch (error) {
      console.warn('[navdata] update skipped:', error instanceof Error ? error.message : error);
      return 'update-failed';
    }
    // The downloaded sectors serve this run even when they cannot be cached; the next run tries again.
    let outcome: NavdataLoadOutcome = 'updated';
    try {
      await cache.replaceAll(remoteVersion, sectors);
    } catch (error) {
      console.warn('[navdata] caching the update failed:', error instanceof Error ? error.message : error);
      outcome = 'cache-write-failed';
    }
    sink.handSectors(sectors);
    return outcome;
  } catch (error) {
    console.warn('[navdata] service unavailable, using the cache:', error instanceof Error ? error.message : error);
    const sectors = await cache.readSectors();
    if (sectors.length === 0) return 'offline-empty';
    sink.handSectors(sectors);
    return 'offline-cache';
  }
}
