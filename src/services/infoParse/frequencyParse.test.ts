import { describe, expect, it } from 'vitest';
import type { FrequencyRecord } from '../../types/airport';
import { formatFrequency, frequencyGroups } from './frequencyParse';

describe('formatFrequency', () => {
  it.each([
    [118.1, '118.10'],
    [121, '121.00'],
    [121.725, '121.725'],
    [118.0083, '118.008'],
    [undefined, '--'],
    [Number.NaN, '--'],
  ])('%s shows as %s', (value, expected) => {
    expect(formatFrequency(value)).toBe(expected);
  });
});

function createFrequency(communication_type: string | undefined, fields: Partial<FrequencyRecord> = {}): FrequencyRecord {
  return { communication_type, communication_frequency: 118.1, frequency_units: 'V', ...fields };
}

describe('frequencyGroups', () => {
  const label = (key: string) => `<${key}>`;

  it('orders groups by the service list, UNICOM after it, others after that, uncategorised last', () => {
    const records = [
      createFrequency(''),
      createFrequency('RADAR'),
      createFrequency('ctr '),
      createFrequency('UNIC'),
      createFrequency('TWR'),
      createFrequency('DEL'),
      createFrequency('CLD'),
      createFrequency('ATIS'),
      createFrequency('AWOS'),
      createFrequency('GND'),
      createFrequency('OPS'),
    ];
    expect(frequencyGroups(records, label).map((group) => [group.code, group.title])).toEqual([
      ['ATIS', '<frequencyTypes.atis>'],
      ['AWOS', '<frequencyTypes.awos>'],
      ['GND', '<frequencyTypes.ground>'],
      ['TWR', '<frequencyTypes.tower>'],
      ['CLD', '<frequencyTypes.clearance>'],
      ['DEL', '<frequencyTypes.clearance>'],
      ['CTR', '<frequencyTypes.control>'],
      ['OPS', '<frequencyTypes.operations>'],
      ['UNIC', '<frequencyTypes.unicom>'],
      ['RADAR', '<frequencyTypes.radar>'],
      ['UNKNOWN', '<frequencyTypes.unknown>'],
    ]);
  });

  it('keeps service order inside a group and reads name, frequency and voice', () => {
    const records = [
      createFrequency('TWR', { callsign: ' XIAMEN TWR ', communication_frequency: 118.25 }),
      createFrequency('twr', { callsign: '', communication_frequency: 130, frequency_units: 'd' }),
      createFrequency(undefined, { callsign: undefined, communication_frequency: undefined }),
    ];
    expect(frequencyGroups(records, label).map((group) => group.rows.map(({ name, frequency, voice }) => [name, frequency, voice]))).toEqual([
      [
        ['XIAMEN TWR', '118.25', true],
        ['twr', '130.00', false],
      ],
      [['--', '--', true]],
    ]);
  });
});
