import { BUILD_ENV } from '../../configs/app/buildEnv';
import type { NavdataSectorRecord, NavdataVersion } from '../../types/navdata';

/** The navigation-data service's base address, trailing slashes trimmed. */
export function navdataBaseUrl(configured: string = BUILD_ENV.services.navdataBaseUrl): string {
  return configured.replace(/\/+$/, '');
}

/** The two reads from the navigation-data service. */
export interface NavdataRemote {
  fetchVersion: (signal?: AbortSignal) => Promise<NavdataVersion>;
  fetchSectors: (bundleId: string, signal?: AbortSignal) => Promise<NavdataSectorRecord[]>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readVersion(value: unknown): NavdataVersion {
  if (!isRecord(value) || typeof value.bundle_id !== 'string' || typeof value.version_id !== 'string') {
    throw new Error('navdata version record is malformed');
  }
  return {
    bundle_id: value.bundle_id,
    version_id: value.version_id,
    update_date: typeof value.update_date === 'string' ? value.update_date : '',
  };
}

/** The well-formed sector records; others are dropped with a warning (one would fail the whole cache write). */
export function readSectorRecords(value: unknown): NavdataSectorRecord[] {
  if (!Array.isArray(value)) throw new Error('navdata sector list is not a list');
  const records: NavdataSectorRecord[] = [];
  let dropped = 0;
  for (const item of value) {
    if (isRecord(item) && typeof item.icao === 'string' && item.icao.trim() !== '' && isRecord(item.geojson)) {
      records.push({ icao: item.icao, name: typeof item.name === 'string' ? item.name : '', geojson: item.geojson as unknown as NavdataSectorRecord['geojson'] });
    } else {
      dropped += 1;
    }
  }
  if (dropped > 0) console.warn(`[navdata] ${dropped} malformed sector record(s) dropped`);
  return records;
}

/** Plain GET requests to the service at `baseUrl` (not through the back-end's client). */
export function createNavdataRemote(baseUrl: string = navdataBaseUrl(), fetchImpl: typeof fetch = (input, init) => fetch(input, init)): NavdataRemote {
  async function getJson(path: string, query: Record<string, string>, signal?: AbortSignal): Promise<unknown> {
    const url = new URL(`${baseUrl}/${path}`);
    for (const [name, value] of Object.entries(query)) url.searchParams.set(name, value);
    const response = await fetchImpl(url, { signal, headers: { Accept: 'application/json' } });
    if (!response.ok) throw new Error(`navdata fetch failed: ${response.status} ${path}`);
    return response.json() as Promise<unknown>;
  }
  return {
    fetchVersion: async (signal) => readVersion(await getJson('version.json', { t: String(Date.now()) }, signal)),
    fetchSectors: async (bundleId, signal) => readSectorRecords(await getJson('app.json', { remote_version: bundleId }, signal)),
  };
}
