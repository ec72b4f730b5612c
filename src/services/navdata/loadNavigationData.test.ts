import { beforeEach, describe, expect, it, vi } from 'vitest';
import { loadNavigationData, type NavdataSink } from './loadNavigationData';
import { createNavdataCache } from './navdataDb';
import type { NavdataRemote } from './navdataService';
import type { NavdataSectorRecord, NavdataVersion } from '../../types/navdata';
import { createFakeIndexedDb } from './testing/createFakeIndexedDb';

function createSector(icao: string): NavdataSectorRecord {
  return { icao, name: `${icao} Control`, geojson: { type: 'FeatureCollection', features: [] } };
}

function createVersion(versionId: string): NavdataVersion {
  return { bundle_id: `bundle-${versionId}`, version_id: versionId, update_date: '2026-10-01' };
}

function createRemote(version: NavdataVersion, sectors: NavdataSectorRecord[] | Error): NavdataRemote & { sectorCalls: number } {
  const remote = {
    sectorCalls: 0,
    fetchVersion: () => Promise.resolve(version),
    fetchSectors: () => {
      remote.sectorCalls += 1;
      return sectors instanceof Error ? Promise.reject(sectors) : Promise.resolve(sectors);
    },
  };
  return remote;
}

function createSink() {
  const handed: string[][] = [];
  const sink: NavdataSink = { publishVersion: vi.fn(), handSectors: (sectors) => handed.push(sectors.map((sector) => sector.icao)) };
  return { sink, handed };
}

describe('navigation-data loading', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it('downloads, caches and hands over the sectors; the same version later comes from the cache', async () => {
    const db = createFakeIndexedDb();
    const cache = createNavdataCache(db.factory);
    const first = createSink();
    expect(await loadNavigationData(createRemote(createVersion('1'), [createSector('EDGG')]), cache, first.sink)).toBe('updated');
    expect(first.handed).toEqual([['EDGG']]);
    expect(first.sink.publishVersion).toHaveBeenCalledWith(createVersion('1'));

    const remote = createRemote(createVersion('1'), [createSector('XXXX')]);
    const second = createSink();
    expect(await loadNavigationData(remote, createNavdataCache(db.factory), second.sink)).toBe('current');
    expect(remote.sectorCalls).toBe(0);
    expect(second.handed).toEqual([['EDGG']]);
  });

  it('a cache write that fails leaves the earlier version and sectors whole, so the update is tried again', async () => {
    const db = createFakeIndexedDb();
    const cache = createNavdataCache(db.factory);
    await loadNavigationData(createRemote(createVersion('1'), [createSector('EDGG')]), cache, createSink().sink);
    db.failNextWrite();
    const failing = createSink();
    const outcome = await loadNavigationData(createRemote(createVersion('2'), [createSector('LFFF'), createSector('EGTT')]), cache, failing.sink);
    expect(outcome).toBe('cache-write-failed');
    expect(failing.handed).toEqual([['EDGG'], ['LFFF', 'EGTT']]);
    expect(db.records('version')).toEqual([{ id: 'current', ...createVersion('1') }]);
    expect(db.records('sectors').map((record) => record.icao)).toEqual(['EDGG']);

    const retry = createRemote(createVersion('2'), [createSector('LFFF')]);
    expect(await loadNavigationData(retry, cache, createSink().sink)).toBe('updated');
    expect(retry.sectorCalls).toBe(1);
    expect(db.records('version')[0]).toMatchObject({ version_id: '2' });
  });

  it('a sector record the store refuses aborts the whole write; the version is not marked current', async () => {
    const db = createFakeIndexedDb();
    const cache = createNavdataCache(db.factory);
    const broken = { name: 'no code' } as unknown as NavdataSectorRecord;
    await expect(cache.replaceAll(createVersion('1'), [createSector('EDGG'), broken])).rejects.toThrow('no icao in the record');
    expect(db.records('version')).toEqual([]);
    expect(db.records('sectors')).toEqual([]);
  });

  it('with the service unreachable the cached sectors are handed over; a failed download keeps them', async () => {
    const db = createFakeIndexedDb();
    const cache = createNavdataCache(db.factory);
    await loadNavigationData(createRemote(createVersion('1'), [createSector('EDGG')]), cache, createSink().sink);

    const offline = createSink();
    const unreachable: NavdataRemote = { fetchVersion: () => Promise.reject(new Error('navdata fetch failed: 503 version.json')), fetchSectors: vi.fn() };
    expect(await loadNavigationData(unreachable, cache, offline.sink)).toBe('offline-cache');
    expect(offline.handed).toEqual([['EDGG']]);

    const failedDownload = createSink();
    expect(await loadNavigationData(createRemote(createVersion('2'), new Error('navdata fetch failed: 500 app.json')), cache, failedDownload.sink)).toBe('update-failed');
    expect(failedDownload.handed).toEqual([['EDGG']]);
  });
});
