/** Shown when a value has no visibility in it. */
const NONE = '—';
/** The mile as the visibility texts count it. */
const METRES_PER_STATUTE_MILE = 1609;

const KILOMETRE_TEXT = /^(\d+(?:\.\d+)?(?:\+)?)\s*km$/i;
const METRE_DIGITS = /^\d{3,}$/;
const PLUS_KILOMETRES = /^(\d+(?:\.\d+)?)(\+)$/;
const PLAIN_KILOMETRES = /^(\d+(?:\.\d+)?)(?:\s*km)?$/i;
const STATUTE_MILES = /^([PM])?(\d+\s+)?(\d+\/\d+|\d+(?:\.\d+)?)(\+)?\s*SM$/i;

const FRACTIONS: Readonly<Record<string, number>> = {
  '1/16': 0.0625,
  '3/16': 0.1875,
  '5/16': 0.3125,
  '7/16': 0.4375,
  '9/16': 0.5625,
  '11/16': 0.6875,
  '13/16': 0.8125,
  '15/16': 0.9375,
  '1/8': 0.125,
  '3/8': 0.375,
  '5/8': 0.625,
  '7/8': 0.875,
  '1/4': 0.25,
  '3/4': 0.75,
  '1/2': 0.5,
  '1/3': 0.333,
  '2/3': 0.667,
};

type Qualifier = '' | '>' | '<';

/** Metres as text: whole kilometres or one decimal from 1000 m, whole metres below. */
function metreText(metres: number, qualifier: Qualifier = ''): string {
  const whole = Math.floor(metres + 0.5);
  if (whole >= 1000) {
    const km = whole / 1000;
    return `${qualifier}${Number.isInteger(km) ? km : km.toFixed(1)} km`;
  }
  return `${qualifier}${whole} m`;
}

/** Metre reports: 9999 means 10 km or more. */
function reportedMetres(metres: number): string {
  return metres >= 9999 ? '≥10 km' : metreText(metres);
}

function fractionValue(text: string): number | null {
  const known = FRACTIONS[text];
  if (known !== undefined) return known;
  const [numerator, denominator] = text.split('/').map(Number);
  if (numerator === undefined || denominator === undefined || denominator === 0) return null;
  return numerator / denominator;
}

function statuteMileText(match: RegExpMatchArray): string | null {
  const [, prefix, wholePart, figure, plus] = match;
  const whole = wholePart ? Number(wholePart.trim()) : 0;
  const part = figure?.includes('/') ? fractionValue(figure) : Number(figure);
  if (part === null || !Number.isFinite(part)) return null;
  const qualifier: Qualifier = prefix?.toUpperCase() === 'P' || plus ? '>' : prefix?.toUpperCase() === 'M' ? '<' : '';
  return metreText((whole + part) * METRES_PER_STATUTE_MILE, qualifier);
}

/**
 * The display text of a report's visibility, whatever shape the service used: kilometres,
 * metre digits, statute miles with fractions and P/M, or a word such as CAVOK.
 * Whole numbers of 100 or more are metres (a report's 9999 or 800), never kilometres.
 */
export function visibilityText(value: unknown): string {
  if (value === undefined || value === null) return NONE;
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return NONE;
    return Number.isInteger(value) && value >= 100 ? reportedMetres(value) : `${value} km`;
  }
  if (typeof value !== 'string') return NONE;
  const text = value.trim();
  if (text === '') return NONE;

  const kilometres = KILOMETRE_TEXT.exec(text);
  if (kilometres) return `${kilometres[1]} km`;
  if (METRE_DIGITS.test(text)) return reportedMetres(Number(text));
  const plus = PLUS_KILOMETRES.exec(text);
  if (plus) return `${plus[1]}+ km`;
  const plain = PLAIN_KILOMETRES.exec(text);
  if (plain) return metreText(Number(plain[1]) * 1000);
  const miles = STATUTE_MILES.exec(text);
  if (miles) {
    const converted = statuteMileText(miles);
    if (converted !== null) return converted;
  }
  return text;
}
