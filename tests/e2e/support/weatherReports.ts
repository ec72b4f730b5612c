import { writeFile } from 'node:fs/promises';
import path from 'node:path';

const HOUR_MS = 3_600_000;
const pad = (value: number) => String(value).padStart(2, '0');
const dateLine = (date: Date) =>
  `${date.getUTCFullYear()}/${pad(date.getUTCMonth() + 1)}/${pad(date.getUTCDate())} ${pad(date.getUTCHours())}:${pad(date.getUTCMinutes())}`;
const dayHour = (date: Date) => `${pad(date.getUTCDate())}${pad(date.getUTCHours())}`;
const dayHourMinute = (date: Date) => `${dayHour(date)}${pad(date.getUTCMinutes())}`;

/**
 * Writes a report file for ZSAM dated around `now` (so the reports are current): an MVFR
 * observation with 240°/15 kt, and a forecast with a BECMG (IFR), a TEMPO (LIFR) and an FM
 * group. The file says that the reports are made up.
 */
export async function writeMadeUpZsamReports(dir: string, now = new Date()): Promise<string> {
  const observed = new Date(now.getTime() - 20 * 60_000);
  observed.setUTCMinutes(observed.getUTCMinutes() < 30 ? 0 : 30, 0, 0);
  const issued = new Date(now.getTime() - HOUR_MS);
  issued.setUTCMinutes(0, 0, 0);
  const at = (hours: number) => new Date(issued.getTime() + hours * HOUR_MS);
  const text = [
    '# Made-up reports for the end-to-end test, not real observations.',
    dateLine(observed),
    `ZSAM ${dayHourMinute(observed)}Z 24015KT 6000 -SHRA BKN025 27/23 Q1006 NOSIG`,
    dateLine(issued),
    `TAF ZSAM ${dayHourMinute(issued)}Z ${dayHour(issued)}/${dayHour(at(24))} 24012KT 9999 SCT030`,
    `      BECMG ${dayHour(at(3))}/${dayHour(at(5))} 3000 BR BKN008`,
    `      TEMPO ${dayHour(at(6))}/${dayHour(at(9))} 1500 TSRA BKN005CB`,
    `      FM${dayHourMinute(at(12))} 30008KT CAVOK`,
    '',
  ].join('\n');
  const file = path.join(dir, 'zsam-reports.txt');
  await writeFile(file, text);
  return file;
}
