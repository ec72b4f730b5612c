// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../../test/render';
import { BlueScreenErrorBoundary } from './BlueScreenErrorBoundary';
import { buildCrashReport } from './crashReport';

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

function Broken(): never {
  throw new TypeError('panel exploded');
}

describe('buildCrashReport', () => {
  const time = new Date('2026-10-25T08:30:00.000Z');

  it('lists time, name, message, stack and the view trace in that order', () => {
    const error = new TypeError('bad value');
    error.stack = 'TypeError: bad value\n    at draw (panel.ts:1:1)';
    expect(buildCrashReport({ time, error, componentStack: '\n    at Panel\n    at Shell\n' })).toBe(
      [
        'Time: 2026-10-25T08:30:00.000Z',
        '',
        'Error Name: TypeError',
        'Error Message: bad value',
        '',
        '--- Stack Trace ---',
        'TypeError: bad value\n    at draw (panel.ts:1:1)',
        '',
        '--- Component Stack ---',
        'at Panel\n    at Shell',
      ].join('\n'),
    );
  });

  it('leaves out the sections it has nothing for, and copes with thrown non-errors', () => {
    expect(buildCrashReport({ time, error: 'just text' })).toBe(
      'Time: 2026-10-25T08:30:00.000Z\n\nError Name: string\nError Message: just text',
    );
  });
});

describe('BlueScreenErrorBoundary', () => {
  it('replaces only its own content by the crash page and logs the failure', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    view = await render(
      <>
        <BlueScreenErrorBoundary>
          <Broken />
        </BlueScreenErrorBoundary>
        <BlueScreenErrorBoundary>
          <p data-testid="neighbour">still here</p>
        </BlueScreenErrorBoundary>
      </>,
    );
    const page = view.container.querySelector('.nv-bsod');
    expect(page?.getAttribute('role')).toBe('alert');
    expect(page?.textContent).toContain('(´;ω;｀)');
    expect(page?.textContent).toContain('100% complete');
    const report = view.container.querySelector('.nv-bsod__report')?.textContent ?? '';
    expect(report).toMatch(/^Time: \d{4}-\d\d-\d\dT/);
    expect(report).toContain('Error Message: panel exploded');
    expect(report).toContain('--- Component Stack ---');
    expect(view.container.querySelector('[data-testid="neighbour"]')?.textContent).toBe('still here');
    expect(log.mock.calls.some((call) => call[0] === '[BlueScreenErrorBoundary]')).toBe(true);
  });
});
