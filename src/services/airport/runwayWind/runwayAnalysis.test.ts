import { describe, expect, it } from 'vitest';
import type { RunwayRecord } from '../../../types/airport';
import type { AirportWeather } from '../../../types/weather';
import { windComponents } from './runwayWind';
import { generatedRunwaySummary, magneticRangeText } from './runwayAnalysis';

function createRunway(id: string, bearing: number, length = 10000): RunwayRecord {
  return { runway_identifier: id, runway_true_bearing: bearing, runway_magnetic_bearing: bearing, runway_length: length };
}

function createWeather(wdir: number | string | undefined, wspd: number | undefined): AirportWeather {
  return { metar: { icaoId: 'ZSAM', wdir, wspd }, taf: null };
}

function summarise(runways: RunwayRecord[], weather: AirportWeather | null, language: string) {
  return generatedRunwaySummary(runways, weather, windComponents(runways, weather), undefined, language);
}

const SINGLE = [createRunway('RW25', 250), createRunway('RW07', 70)];

describe('generatedRunwaySummary', () => {
  it.each([
    {
      language: 'en-US',
      runwaySummary: 'This airport has 1 runway groups (2 ends), primarily aligned E–W. Magnetic bearing range: 70°–250°; length 10000 ft.',
      windSummary:
        'Wind is from 300° (NW) at 20 kt. Runway wind components: RW25 headwind 12.9 kt, RW07 tailwind 12.9 kt. ' +
        'Crosswind caution: RW25 from right 15.3 kt (above advisory value), RW07 from left 15.3 kt (above advisory value).',
      recommendation:
        'Prefer runway RW25 for takeoff and landing (headwind 12.9 kt, crosswind 15.3 kt above the advisory limit; assess carefully). ' +
        'Additional caution: RW07 tailwind 12.9 kt; avoid if possible; RW07 crosswind 15.3 kt above the advisory value; assess carefully.',
    },
    {
      language: 'zh-CN',
      runwaySummary: '本机场共有 1 组跑道（2 个跑道端），主要为东西走向。磁方位范围：70°–250°；长度 10000 ft。',
      windSummary:
        '当前风向 300°（西北），风速 20 kt。各跑道风分量：RW25 顶风 12.9 kt，RW07 顺风 12.9 kt。' +
        '侧风注意：RW25 右侧来风 15.3 kt（超过建议值），RW07 左侧来风 15.3 kt（超过建议值）。',
      recommendation:
        '建议使用 RW25 起降（顶风 12.9 kt，侧风 15.3 kt，超过建议上限，请审慎评估）。' +
        '另请注意：RW07 顺风 12.9 kt，尽量避免使用；RW07 侧风 15.3 kt，超过建议值，请审慎评估。',
    },
    {
      language: 'ja-JP',
      runwaySummary: 'この空港の滑走路は 1 組（滑走路端 2 本）で、主な向きは東西。磁方位の範囲は 70°–250°、長さは 10000 ft。',
      windSummary:
        '風向 300°（北西）、風速 20 kt です。滑走路ごとの風成分：RW25 向かい風 12.9 kt，RW07 追い風 12.9 kt。' +
        '横風注意：RW25 右から 15.3 kt（推奨値超過），RW07 左から 15.3 kt（推奨値超過）。',
      recommendation:
        '離着陸には RW25 を推奨します（向かい風 12.9 kt、横風 15.3 kt で推奨上限を超過、慎重に判断を）。' +
        'その他の注意：RW07 は追い風 12.9 kt のため、できるだけ避けてください；RW07 は横風 15.3 kt で推奨値を超えるため、慎重に判断してください。',
    },
  ])('reads runways and a strong crosswind in $language', ({ language, ...expected }) => {
    expect(summarise(SINGLE, createWeather(300, 20), language)).toEqual(expected);
  });

  it.each([
    ['en-US', 'The wind is calm.', 'With calm wind no runway is favoured; use the active runway configuration.'],
    ['zh-CN', '当前为静风。', '静风时风向对各跑道没有影响，请沿用当前使用的跑道配置。'],
    ['ja-JP', '現在は静穏（無風）です。', '静穏のため風による有利不利はありません。運用中の滑走路構成を使用してください。'],
  ])('says calm wind as calm in %s', (language, windSummary, recommendation) => {
    expect(summarise(SINGLE, createWeather(0, 0), language)).toMatchObject({ windSummary, recommendation });
    expect(summarise(SINGLE, createWeather('VRB', 0), language)).toMatchObject({ windSummary, recommendation });
  });

  it.each([
    { name: 'variable wind', weather: createWeather('VRB', 4), windSummary: 'Wind direction is variable at 4 kt.', recommended: true },
    { name: 'no wind at all', weather: createWeather(undefined, undefined), windSummary: 'The current METAR has no valid wind direction or speed.', recommended: false },
    { name: 'direction without speed', weather: createWeather(250, undefined), windSummary: 'Wind is from 250° (W), but speed is unavailable.', recommended: false },
  ])('words $name', ({ weather, windSummary, recommended }) => {
    const summary = summarise(SINGLE, weather, 'en-US');
    expect(summary.windSummary).toBe(windSummary);
    expect(summary.recommendation !== null).toBe(recommended);
  });

  it('leaves both wind texts out without an observation', () => {
    expect(summarise(SINGLE, { metar: null, taf: null }, 'en-US')).toMatchObject({ windSummary: null, recommendation: null });
  });

  it('names a light headwind with a controlled crosswind', () => {
    const summary = summarise(SINGLE, createWeather(260, 4), 'en-US');
    expect(summary.windSummary).toBe('Wind is from 260° (W) at 4 kt. Runway wind components: RW25 light headwind (3.9 kt), RW07 tailwind 3.9 kt.');
    expect(summary.recommendation).toBe('Prefer runway RW25 for takeoff and landing (light headwind 3.9 kt, crosswind 0.7 kt within the advisory range).');
  });

  it('describes parallel and crossing layouts with length details independent of service order', () => {
    const runways = [
      createRunway('RW02L', 20, 11000),
      createRunway('RW20R', 200, 11000),
      createRunway('RW02R', 20, 9000),
      createRunway('RW20L', 200, 9000),
      createRunway('RW09', 90, 9000),
      createRunway('RW27', 270, 11000),
    ];
    const expected =
      'This airport has 3 runway groups (6 ends), primarily aligned N–S (also E–W), primarily a parallel-runway layout. ' +
      'Magnetic bearing range: 20°–270°; length range 9000–11000 ft, longest RW02L (11000 ft), shortest RW02R (9000 ft).';
    expect(summarise(runways, null, 'en-US').runwaySummary).toBe(expected);
    expect(summarise([...runways].reverse(), null, 'en-US').runwaySummary).toBe(expected);
    expect(summarise([createRunway('RW09', 90), createRunway('RW18', 180)], null, 'en-US').runwaySummary).toContain(
      'primarily aligned E–W (also N–S), with intersecting runways.',
    );
  });
});

describe('magneticRangeText', () => {
  it.each([
    [[355, 5], '355°–5°'],
    [[37, 217], '37°–217°'],
    [[217, 37], '37°–217°'],
    [[0, 90, 180, 270], '0°–270°'],
    [[90, 90.4], '90°'],
    [[90], '90°'],
    [[], '0°'],
  ])('%j spans %s', (bearings, expected) => {
    expect(magneticRangeText(bearings)).toBe(expected);
  });
});
