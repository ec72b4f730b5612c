import type { Map as MapLibreMap } from 'maplibre-gl';
import type { StyleImageEntry } from '../../configs/map/styleImages';

/** A style image ready to register. */
export interface LoadedStyleImage {
  entry: StyleImageEntry;
  bitmap: ImageBitmap;
}

/** The outcome of loading the style images: the ones that loaded and the ones that did not. */
export interface StyleImageLoadResult {
  loaded: LoadedStyleImage[];
  failed: { entry: StyleImageEntry; error: Error }[];
}

/** How an image is fetched and decoded; tests pass their own. */
export interface StyleImageFetcher {
  fetch: (url: string, init: { signal: AbortSignal }) => Promise<Response>;
  decode: (blob: Blob) => Promise<ImageBitmap>;
}

const browserFetcher: StyleImageFetcher = {
  fetch: (url, init) => globalThis.fetch(url, init),
  decode: (blob) => createImageBitmap(blob),
};

async function loadOne(entry: StyleImageEntry, fetcher: StyleImageFetcher, signal: AbortSignal): Promise<ImageBitmap> {
  let response: Response;
  try {
    response = await fetcher.fetch(entry.imageData, { signal });
  } catch (error) {
    if (signal.aborted) throw error;
    throw new Error(`failed to fetch style image: ${entry.imageData}`, { cause: error });
  }
  if (!response.ok) throw new Error(`failed to fetch style image: ${entry.imageData}`, { cause: response.status });
  const blob = await response.blob();
  try {
    return await fetcher.decode(blob);
  } catch (error) {
    throw new Error(`failed to decode style image: ${entry.imageData}`, { cause: error });
  }
}

/**
 * Loads every image in parallel. One image that fails does not fail the others: it is
 * reported in `failed`, and the map goes on without it.
 */
export async function loadStyleImages(
  entries: readonly StyleImageEntry[],
  signal: AbortSignal,
  fetcher: StyleImageFetcher = browserFetcher,
): Promise<StyleImageLoadResult> {
  const settled = await Promise.allSettled(entries.map((entry) => loadOne(entry, fetcher, signal)));
  signal.throwIfAborted();
  const result: StyleImageLoadResult = { loaded: [], failed: [] };
  settled.forEach((outcome, index) => {
    const entry = entries[index]!;
    if (outcome.status === 'fulfilled') result.loaded.push({ entry, bitmap: outcome.value });
    else result.failed.push({ entry, error: outcome.reason instanceof Error ? outcome.reason : new Error(String(outcome.reason)) });
  });
  return result;
}

/** The part of the map handle image registration uses. */
export type ImageRegistryMap = Pick<MapLibreMap, 'hasImage' | 'addImage'>;

/** Registers the loaded images that the map lacks; failed ones are logged and skipped. Returns the keys added. */
export function registerStyleImages(map: ImageRegistryMap, result: StyleImageLoadResult): string[] {
  for (const { entry, error } of result.failed) {
    console.warn(`[enrouteMap] style image ${entry.imageKey} skipped:`, error.message);
  }
  const added: string[] = [];
  for (const { entry, bitmap } of result.loaded) {
    try {
      if (map.hasImage(entry.imageKey)) continue;
      map.addImage(entry.imageKey, bitmap, { sdf: entry.isSdf });
      added.push(entry.imageKey);
    } catch (error) {
      console.warn(`[enrouteMap] style image ${entry.imageKey} skipped:`, error instanceof Error ? error.message : error);
    }
  }
  return added;
}
