import { describe, expect, it, vi } from 'vitest';
import { createNavdataRemote, navdataBaseUrl } from './navdataService';

function createFetch(status: number, body: unknown) {
  const urls: URL[] = [];
  const fetchImpl: typeof fetch = (input) => {
    urls.push(new URL(input instanceof Request ? input.url : input));
    return Promise.resolve(new Response(JSON.stringify(body), { status }));
  };
  return { fetchImpl, urls };
}

describe('navigation-data service', () => {
  it('trims trailing slashes and sends the query keys t and remote_version', async () => {
    const version = createFetch(200, { bundle_id: 'b7', version_id: '2026.10', update_date: '2026-10-02' });
    const remote = createNavdataRemote(navdataBaseUrl('http://127.0.0.1:6590/navdata//'), version.fetchImpl);
    expect(await remote.fetchVersion()).toEqual({ bundle_id: 'b7', version_id: '2026.10', update_date: '2026-10-02' });
    expect(version.urls[0]?.pathname).toBe('/navdata/version.json');
    expect(Number(version.urls[0]?.searchParams.get('t'))).toBeGreaterThan(0);

    const sectors = createFetch(200, [{ icao: 'EDGG', name: 'Langen', geojson: { type: 'FeatureCollection', features: [] } }]);
    await createNavdataRemote('http://127.0.0.1:6590/navdata', sectors.fetchImpl).fetchSectors('b7');
    expect(sectors.urls[0]?.pathname).toBe('/navdata/app.json');
    expect(sectors.urls[0]?.searchParams.get('remote_version')).toBe('b7');
  });

  it('a status outside 2xx fails with the status and the path', async () => {
    const remote = createNavdataRemote('http://127.0.0.1:6590/navdata', createFetch(404, {}).fetchImpl);
    await expect(remote.fetchVersion()).rejects.toThrow('navdata fetch failed: 404 version.json');
  });

  it('malformed sector records are dropped, the rest kept', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const body = [{ icao: 'EDGG', geojson: {} }, { name: 'no code', geojson: {} }, { icao: 'LFFF' }, 'text'];
    const records = await createNavdataRemote('http://127.0.0.1:1', createFetch(200, body).fetchImpl).fetchSectors('b');
    expect(records.map((record) => record.icao)).toEqual(['EDGG']);
  });
});
