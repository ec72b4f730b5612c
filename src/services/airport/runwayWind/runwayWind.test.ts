import { describe, expect, it } from 'vitest';
import type { RunwayRecord } from '../../../types/airport';
import type { AirportWeather } from '../../../types/weather';
import {
  crosswindTone,
  findRunway,
  hasWind,
  headwindTone,
  preferredRunways,
  runwayGroups,
  sameRunway,
  windComponents,
} from './runwayWind';

function createRunway(id: string, trueBearing?: number, fields: Partial<RunwayRecord> = {}): RunwayRecord {
  return { runway_identifier: id, runway_true_bearing: trueBearing, runway_magnetic_bearing: trueBearing, ...fields };
}

function createWeather(wdir: unknown, wspd: unknown): AirportWeather {
  return { metar: { icaoId: 'ZSAM', wdir: wdir as number, wspd: wspd as number }, taf: null };
}

describe('windComponents', () => {
  it.each([
    { wind: [250, 10], bearing: 250, along: 10, cross: 0, from: 'right' },
    { wind: [250, 10], bearing: 70, along: -10, cross: 0, from: 'right' },
    { wind: [300, 20], bearing: 250, along: 12.9, cross: 15.3, from: 'right' },
    { wind: [10, 10], bearing: 350, along: 9.4, cross: 3.4, from: 'right' },
    { wind: [10, 10], bearing: 30, along: 9.4, cross: 3.4, from: 'left' },
    { wind: ['240', '-3'], bearing: 240, along: 0, cross: 0, from: 'right' },
  ])('wind $wind on runway $bearing°: along $along, cross $cross from $from', ({ wind, bearing, along, cross, from }) => {
    const components = windComponents([createRunway('RW25', bearing)], createWeather(wind[0], wind[1]))['RW25'];
    expect(components?.alongWindKt).toBeCloseTo(along, 1);
    expect(components?.crosswindKt).toBeCloseTo(cross, 1);
    expect(components?.crosswindFrom).toBe(from);
  });

  it('uses the magnetic bearing when the true one is missing', () => {
    const runway = createRunway('RW25', undefined, { runway_magnetic_bearing: 250 });
    expect(windComponents([runway], createWeather(250, 10))['RW25']?.alongWindKt).toBeCloseTo(10, 6);
  });

  it.each([
    ['variable direction', createWeather('VRB', 5)],
    ['missing speed', createWeather(250, undefined)],
    ['no observation', { metar: null, taf: null }],
  ])('is empty with %s', (_name, weather) => {
    expect(hasWind(weather)).toBe(false);
    expect(windComponents([createRunway('RW25', 250)], weather)).toEqual({});
  });
});

describe('preferredRunways', () => {
  const parallels = [createRunway('RW02L', 20), createRunway('RW02R', 20), createRunway('RW20L', 200), createRunway('RW20R', 200)];

  it.each([
    { name: 'parallel pair into the wind, tie kept in service order', runways: parallels, wind: [200, 12], expected: ['RW20L', 'RW20R'] },
    {
      name: 'crosswind decides equal headwinds',
      runways: [createRunway('RW09', 90), createRunway('RW27', 270), createRunway('RW18', 180)],
      wind: [180, 10],
      expected: ['RW18'],
    },
    {
      name: 'runways within 20° of the best, most headwind first',
      runways: [createRunway('RW16', 160), createRunway('RW34', 340), createRunway('RW17', 175), createRunway('RW14', 140)],
      wind: [170, 15],
      expected: ['RW17', 'RW16'],
    },
    { name: 'nothing with variable wind', runways: parallels, wind: ['VRB', 4], expected: [] },
    { name: 'calm wind: the first runway in service order and its parallel', runways: parallels, wind: [0, 0], expected: ['RW02L', 'RW02R'] },
    {
      name: 'calm wind as text, led by whichever end comes first',
      runways: [createRunway('RW20L', 200), createRunway('RW02R', 20), createRunway('RW20R', 200)],
      wind: ['000', '00'],
      expected: ['RW20L', 'RW20R'],
    },
    { name: 'nothing with calm but variable wind', runways: parallels, wind: ['VRB', 0], expected: [] },
    { name: 'nothing without runways', runways: [], wind: [200, 12], expected: [] },
  ])('$name', ({ runways, wind, expected }) => {
    expect(preferredRunways(runways, createWeather(wind[0], wind[1]))).toEqual(expected);
  });
});

describe('tones', () => {
  it.each([
    [-5, 'danger'],
    [-4.9, 'warning'],
    [0, 'info'],
    [19.9, 'info'],
    [20, 'warning'],
  ])('headwind %s is %s', (along, tone) => {
    expect(headwindTone(along)).toBe(tone);
  });

  it.each([
    [7.9, 'info'],
    [8, 'warning'],
    [15, 'danger'],
    [15.3, 'danger'],
  ])('crosswind %s is %s', (cross, tone) => {
    expect(crosswindTone(cross)).toBe(tone);
  });
});

describe('runway identity', () => {
  it.each([
    ['05L', 'RW05L', true],
    [' rw05l ', '05L', true],
    ['05L', '05R', false],
    ['', '', false],
  ])('%j and %j are the same: %s', (a, b, expected) => {
    expect(sameRunway(a, b)).toBe(expected);
  });

  it.each([
    ['rw05l', 'RW05L'],
    ['05l', 'RW05L'],
    ['23', 'RW23'],
    ['09', null],
  ])('finds %j as %s', (id, expected) => {
    expect(findRunway([createRunway('RW05L'), createRunway('RW23')], id)).toBe(expected);
  });
});

describe('runwayGroups', () => {
  it('pairs reciprocal ends into physical runways in first-seen order', () => {
    const runways = ['RW18', 'RW09C', 'RW36', 'RW05', 'RW27C', 'RW02L', 'RW20R', 'H1', 'RW40'].map((id) => createRunway(id));
    expect(runwayGroups(runways).map((group) => [group.key, group.items.map((item) => item.runway_identifier)])).toEqual([
      ['RW18 / RW36', ['RW18', 'RW36']],
      ['RW09C / RW27C', ['RW09C', 'RW27C']],
      ['RW05 / RW23', ['RW05']],
      ['RW02L / RW20R', ['RW02L', 'RW20R']],
      ['single-H1', ['H1']],
      ['single-RW40', ['RW40']],
    ]);
  });
});
