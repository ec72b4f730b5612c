// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { apiService } from '../../services/api/apiService';
import { airportsPanelStore, type AirportDetailTab } from '../../store/airportsPanelStore';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { runUserBoundResets } from '../../store/userBoundResets';
import { flush, render, type Rendered } from '../../test/render';
import { AirportDetailView } from './AirportDetailView';

let view: Rendered | null = null;
const query = (selector: string) => view?.container.querySelector<HTMLElement>(selector) ?? null;
const click = (selector: string) =>
  act(() => {
    query(selector)?.click();
  });
const select = (tab: 'charts' | 'info') => click(`[data-nv-tab="${tab}"]`);

beforeAll(() => i18n.changeLanguage('en-US'));
afterEach(() => {
  view?.unmount();
  view = null;
  airportsPanelStore.getState().resetSearchPanel();
  chartViewerOverlayStore.getState().close();
  runUserBoundResets();
  vi.restoreAllMocks();
});

describe('AirportDetailView', () => {
  it('keeps the charts tab, hidden, with its category while other tabs show', async () => {
    const never = () => new Promise<never>(() => undefined);
    vi.spyOn(apiService, 'weatherMetar').mockImplementation(never);
    vi.spyOn(apiService, 'weatherTaf').mockImplementation(never);
    vi.spyOn(apiService, 'userPinboardGet').mockResolvedValue({ code: 0, message: 'ok', data: { pinboard: [] } });
    const list = vi
      .spyOn(apiService, 'jeppesenChartsByAirport')
      .mockResolvedValue({ code: 0, message: 'ok', data: [{ chart_id: '11-1', name: 'ILS RWY 05', type: 'APP', airport_icao: 'ZSAM' }] });
    airportsPanelStore.getState().setActiveTab('info');
    view = await render(<AirportDetailView airport={{ airport_identifier: 'ZSAM' }} />);
    expect(query('[data-nv-charts-kept]')).toBeNull();
    select('charts');
    await flush();
    click('[data-nv-tab="APP"]');
    expect(query('[data-nv-chart-item="11-1"]')).not.toBeNull();
    select('info');
    expect(query('[data-nv-charts-kept]')?.hidden).toBe(true);
    select('charts');
    expect(query('[data-nv-charts-kept]')?.hidden).toBe(false);
    expect(query('[data-nv-charts-tab]')?.getAttribute('data-nv-charts-tab')).toBe('APP');
    expect(list).toHaveBeenCalledTimes(1);
  });
});

describe('switching tabs of the airport detail view', () => {
  it.each([
    ['runway', 'loading'],
    ['procedure', 'closed'],
  ] as const)('to %s leaves the chart viewer %s', async (tab: AirportDetailTab, phase) => {
    airportsPanelStore.setState({ activeTab: 'info' });
    // No airport code: the view subscribes to no weather and loads nothing.
    view = await render(<AirportDetailView airport={{ airport_name: 'Test field' }} />);
    act(() => void chartViewerOverlayStore.getState().beginOpen('ZSAM 10-9', '10-9', 'ZSAM', false));
    act(() => view?.container.querySelector<HTMLButtonElement>(`[data-nv-tab="${tab}"]`)?.click());
    expect(airportsPanelStore.getState().activeTab).toBe(tab);
    expect(chartViewerOverlayStore.getState().phase).toBe(phase);
  });
});
