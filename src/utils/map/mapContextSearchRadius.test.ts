import { describe, expect, it } from 'vitest';
import { mapContextSearchRadius, type RadiusMap } from './mapContextSearchRadius';

/** A flat map of `width` × `height` px at `nmPerPixel` along the equator. */
function createRadiusMap(width: number, height: number, nmPerPixel: number): RadiusMap & { measured: number[] } {
  const degreesPerPixel = (nmPerPixel * 1852 * 360) / (Math.PI * 12_742_000);
  const measured: number[] = [];
  return {
    measured,
    getCanvas: () => ({ clientWidth: width, clientHeight: height }),
    project: ([lon, lat]) => ({ x: lon / degreesPerPixel, y: -lat / degreesPerPixel }),
    unproject: ([x, y]) => {
      measured.push(x);
      return { lng: x * degreesPerPixel, lat: -y * degreesPerPixel };
    },
  };
}

describe('context search radius', () => {
  it.each<[string, number, number, number, number]>([
    ['84 px at 0.5 NM each', 1000, 700, 0.5, 42],
    ['a zoom where 84 px span 0.8 NM', 1000, 700, 0.8 / 84, 2],
    ['world zoom', 1000, 700, 30, 200],
    ['a map without size', 0, 700, 1, 2],
  ])('%s', (_case, width, height, nmPerPixel, radius) => {
    expect(mapContextSearchRadius(createRadiusMap(width, height, nmPerPixel), 0, 0)).toBe(radius);
  });

  it('measures 12 % of the smaller side to the right of the point', () => {
    const map = createRadiusMap(1000, 700, 0.5);
    mapContextSearchRadius(map, 0, 0);
    expect(map.measured).toEqual([84]);
  });
});
