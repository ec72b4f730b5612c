import { describe, expect, it } from 'vitest';
import { isDirectPdfAddress } from './pdfAddress';

describe('PDF addresses the reader may open directly', () => {
  it.each([
    ['blob:http://127.0.0.1:3515/5b1c', true],
    ['/crewdesk-api/files/chart.pdf', true],
    ['charts/10-1.pdf?sig=1', true],
    ['http://127.0.0.1:3515/files/a.pdf', true],
    ['https://charts.example.com/a.pdf', false],
    ['//charts.example.com/a.pdf', false],
    ['http://127.0.0.1:9999/a.pdf', false],
    ['javascript:alert(1)', false],
    ['data:application/pdf;base64,JVBERi0=', false],
    ['', false],
  ])('%s → %s', (address, direct) => {
    expect(isDirectPdfAddress(address, 'http://127.0.0.1:3515')).toBe(direct);
  });
});
