import type { FrequencyRecord } from '../../types/airport';

const NONE = '--';
/** Code of frequencies without a service code. */
export const UNKNOWN_FREQUENCY_CODE = 'UNKNOWN';

const LABEL_KEYS: Readonly<Record<string, string>> = {
  APP: 'approach',
  TWR: 'tower',
  GND: 'ground',
  APN: 'apron',
  RMP: 'apron',
  CTR: 'control',
  TMA: 'terminalArea',
  ATIS: 'atis',
  ATI: 'ati',
  OPS: 'operations',
  DEP: 'departure',
  CLD: 'clearance',
  CLR: 'clearance',
  DEL: 'clearance',
  RADAR: 'radar',
  // The codes X-Plane airport data brings: row 51 is the UNICOM, row 50 an automated weather
  // broadcast when its name says so.
  UNIC: 'unicom',
  UNICOM: 'unicom',
  AWOS: 'awos',
  ASOS: 'asos',
};

// The automated weather broadcasts stand with the ATIS; the UNICOM after the controlled services.
const GROUP_ORDER = ['ATIS', 'ATI', 'AWOS', 'ASOS', 'GND', 'APN', 'RMP', 'TWR', 'APP', 'DEP', 'CLD', 'CLR', 'DEL', 'CTR', 'TMA', 'OPS', 'UNIC', 'UNICOM'];
const OTHER_RANK = 900;
const UNKNOWN_RANK = 999;

/** The service code of a frequency: trimmed and upper-cased, `UNKNOWN` when empty. */
export function frequencyCode(record: FrequencyRecord): string {
  const code = typeof record.communication_type === 'string' ? record.communication_type.trim().toUpperCase() : '';
  return code === '' ? UNKNOWN_FREQUENCY_CODE : code;
}

/** The text key of a code's label, or null when the code is its own label. */
export function frequencyLabelKey(code: string): string | null {
  if (code === UNKNOWN_FREQUENCY_CODE) return 'frequencyTypes.unknown';
  const key = LABEL_KEYS[code];
  return key ? `frequencyTypes.${key}` : null;
}

function groupRank(code: string): number {
  if (code === UNKNOWN_FREQUENCY_CODE) return UNKNOWN_RANK;
  const index = GROUP_ORDER.indexOf(code);
  return index >= 0 ? index : OTHER_RANK;
}

/** A frequency in MHz as text: 118.10, 121.00, 121.725; "--" when not a number. */
export function formatFrequency(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return NONE;
  const fraction = String(value).split('.')[1] ?? '';
  return value.toFixed(fraction.length >= 3 ? 3 : 2);
}

/** One row of a frequency group. */
export interface FrequencyRow {
  record: FrequencyRecord;
  name: string;
  frequency: string;
  voice: boolean;
}

/** A frequency group: one service code, its title and its rows in service order. */
export interface FrequencyGroup {
  code: string;
  title: string;
  rows: FrequencyRow[];
}

function frequencyName(record: FrequencyRecord): string {
  const callsign = typeof record.callsign === 'string' ? record.callsign.trim() : '';
  if (callsign) return callsign;
  const type = typeof record.communication_type === 'string' ? record.communication_type.trim() : '';
  return type || NONE;
}

/** Groups frequencies by service code in the tab's order; `label` turns a text key into its text. */
export function frequencyGroups(records: readonly FrequencyRecord[], label: (key: string) => string): FrequencyGroup[] {
  const groups = new Map<string, FrequencyGroup>();
  for (const record of records) {
    const code = frequencyCode(record);
    let group = groups.get(code);
    if (!group) {
      const key = frequencyLabelKey(code);
      group = { code, title: key ? label(key) : code, rows: [] };
      groups.set(code, group);
    }
    const units = typeof record.frequency_units === 'string' ? record.frequency_units.trim().toUpperCase() : '';
    group.rows.push({ record, name: frequencyName(record), frequency: formatFrequency(record.communication_frequency), voice: units === 'V' });
  }
  return [...groups.values()].sort((a, b) => groupRank(a.code) - groupRank(b.code) || a.title.localeCompare(b.title));
}
