import { describe, expect, it, vi } from 'vitest';
import type { StyleImageEntry } from '../../configs/map/styleImages';
import { createFakeMap } from './testing/createFakeMap';
import { loadStyleImages, registerStyleImages, type StyleImageFetcher } from './styleImageLoader';

function createEntries(): StyleImageEntry[] {
  return [
    { imageKey: 'vor.dme', imageData: '/assets/map/vor.dme.png', isSdf: false },
    { imageKey: 'airway.background', imageData: '/assets/map/airway.background.png', isSdf: true },
    { imageKey: 'navaid.ndb', imageData: '/assets/map/missing.png', isSdf: false },
  ];
}

/** Serves every URL except those named missing, which answer 404. */
function createFetcher(missing: string[]): StyleImageFetcher {
  return {
    fetch: (url) => Promise.resolve(new Response(missing.includes(url) ? null : new Blob(['png']), { status: missing.includes(url) ? 404 : 200 })),
    decode: () => Promise.resolve({ width: 1, height: 1, close: () => undefined }),
  };
}

describe('style images', () => {
  it('one missing image is logged and skipped; the others are registered with their SDF flags', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const result = await loadStyleImages(createEntries(), new AbortController().signal, createFetcher(['/assets/map/missing.png']));
    const map = createFakeMap();
    expect(registerStyleImages(map.asMap(), result)).toEqual(['vor.dme', 'airway.background']);
    expect(Object.fromEntries(map.images)).toEqual({ 'vor.dme': { sdf: false }, 'airway.background': { sdf: true } });
    expect(warn).toHaveBeenCalledWith(
      '[enrouteMap] style image navaid.ndb skipped:',
      'failed to fetch style image: /assets/map/missing.png',
    );
  });

  it('an image the map already has is not added again', async () => {
    const result = await loadStyleImages(createEntries().slice(0, 1), new AbortController().signal, createFetcher([]));
    const map = createFakeMap();
    registerStyleImages(map.asMap(), result);
    expect(registerStyleImages(map.asMap(), result)).toEqual([]);
  });
});
