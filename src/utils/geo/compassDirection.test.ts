import { describe, expect, it } from 'vitest';
import { compassAxisOf, compassPointOf } from './compassDirection';

describe('compass sectors', () => {
  it.each([
    [0, 'n', 'ns'],
    [22.4, 'n', 'ns'],
    [22.5, 'ne', 'nesw'],
    [67.5, 'e', 'ew'],
    [112.5, 'se', 'senw'],
    [157.5, 's', 'ns'],
    [202.5, 'sw', 'nesw'],
    [247.5, 'w', 'ew'],
    [292.5, 'nw', 'senw'],
    [337.5, 'n', 'ns'],
    [-10, 'n', 'ns'],
    [410, 'ne', 'nesw'],
  ])('%s° is point %s on axis %s', (bearing, point, axis) => {
    expect(compassPointOf(bearing)).toBe(point);
    expect(compassAxisOf(bearing)).toBe(axis);
  });
});
