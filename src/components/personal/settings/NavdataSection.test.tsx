// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { i18n } from '../../../i18n';
import { airacCacheStore } from '../../../store/airacCacheStore';
import { atcStore } from '../../../store/atcStore';
import { render, type Rendered } from '../../../test/render';
import type { AiracCycle } from '../../../utils/airac/airacTimeline';
import { NavdataSection } from './NavdataSection';

const NOW = Date.parse('2026-12-21T10:00:00Z');

function createCycle(name: string, effective: string, expiry: string, database: boolean): AiracCycle {
  return { pk_id: name, airac_name: name, cycle_number: Number(name.slice(2)), effective_date: effective, expiry_date: expiry, is_current_db_effective: database };
}

const OLD = createCycle('1310', '2013-09-19', '2013-10-17', true);
const CALENDAR = [createCycle('2612', '2026-11-26', '2026-12-24', false), createCycle('2613', '2026-12-24', '2027-01-21', false)];

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  atcStore.getState().setNavdataVersion(null);
  i18n.changeLanguage('zh-CN');
});

async function renderSection(cycles: AiracCycle[], language: 'zh-CN' | 'en-US' | 'ja-JP' = 'en-US') {
  i18n.changeLanguage(language);
  airacCacheStore.getState().setAiracs(cycles);
  view = await render(<NavdataSection now={NOW} />);
  return view.container;
}

const text = (container: HTMLElement, selector: string) => container.querySelector(selector)?.textContent?.trim() ?? null;

describe('navigation data section', () => {
  it.each([
    { language: 'en-US', badge: 'Expired', line: 'Expired 4,813 days ago · 172 cycles behind' },
    { language: 'zh-CN', badge: '已过期', line: '已过期 4,813 天 · 落后 172 个周期' },
    { language: 'ja-JP', badge: '期限切れ', line: '4,813 日前に期限切れ · 172 サイクル遅れ' },
  ] as const)('marks an expired database cycle in $language', async ({ language, badge, line }) => {
    const container = await renderSection([OLD, ...CALENDAR], language);
    expect(text(container, '[data-nv-airac-current]')).toBe('AIRAC 1310');
    expect(text(container, '[data-nv-airac-expired]')).toBe(badge);
    expect(text(container, '[data-nv-airac-expiry]')).toBe(line);
    expect(text(container, '[data-nv-navdata-import] code')).toBe('crewdesk-server import xplane DIR');
  });

  it('says nothing of expiry while the database cycle is in force', async () => {
    const container = await renderSection([{ ...CALENDAR[0]!, is_current_db_effective: true }, CALENDAR[1]!]);
    expect(text(container, '[data-nv-airac-current]')).toBe('AIRAC 2612');
    expect(container.querySelector('[data-nv-airac-expired], [data-nv-airac-expiry]')).toBeNull();
  });

  it.each([
    { name: 'no version record', version: null, facts: null },
    { name: 'the server’s record of no sectors', version: { bundle_id: 'crewdesk-sectors-none', version_id: 'no sectors imported', update_date: '' }, facts: null },
    { name: 'sectors without an update date', version: { bundle_id: 'vatsim', version_id: 'v2026.12', update_date: ' ' }, facts: ['Version', 'v2026.12'] },
    { name: 'sectors with an update date', version: { bundle_id: 'vatsim', version_id: 'v2026.12', update_date: '2026-12-01' }, facts: ['Version', 'v2026.12', 'Updated', 'December 1, 2026'] },
  ])('sector data with $name', async ({ version, facts }) => {
    atcStore.getState().setNavdataVersion(version);
    const container = await renderSection([OLD]);
    const list = container.querySelector('dl[data-nv-sector-data]');
    if (facts === null) {
      expect(list).toBeNull();
      expect(text(container, '[data-nv-sector-data="none"]')).toBe('No sectors imported');
    } else {
      expect([...(list?.children ?? [])].map((item) => item.textContent)).toEqual(facts);
    }
  });

  it('the details open with the expiry notice and the enroute marker reading expired', async () => {
    const container = await renderSection([OLD, ...CALENDAR]);
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-airac-details]')!.click());
    const dialog = document.body;
    expect(dialog.querySelector('[role="note"][data-nv-airac-expiry]')?.textContent).toContain('AIRAC 1310');
    const markers = [...dialog.querySelectorAll('[data-nv-airac-row]')].map((row) => [
      row.getAttribute('data-nv-airac-row'),
      row.querySelector('[data-nv-airac-marker]')?.getAttribute('data-nv-airac-marker'),
      row.querySelector('[data-nv-airac-marker] text')?.textContent,
    ]);
    expect(markers).toEqual([
      ['enroute', 'expired', 'Expired'],
      ['airport', 'calendar', 'Today’s cycle'],
      ['amm', 'expired', 'Expired'],
    ]);
  });
});
