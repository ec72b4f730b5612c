// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { airportsPanelStore, type AirportDetailTab } from '../../store/airportsPanelStore';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { render, type Rendered } from '../../test/render';
import { AirportDetailView } from './AirportDetailView';

let view: Rendered | null = null;

afterEach(() => {
  view?.unmount();
  view = null;
  chartViewerOverlayStore.getState().close();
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
