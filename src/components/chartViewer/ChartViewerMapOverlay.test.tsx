// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PrimaryPanelCoordinatorContext } from '../../hooks/panels/usePrimaryPanelCoordinator';
import { t } from '../../i18n';
import { airportsPanelStore } from '../../store/airportsPanelStore';
import { openChartByItem } from '../../services/charts/openChartByItem';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { render, type Rendered } from '../../test/render';
import { primaryPanelCoordinator } from '../primaryPanels';
import type { ChartFile, ChartRecord } from '../../types/chart';
import { ChartViewerMapOverlay } from './ChartViewerMapOverlay';
import { createChartViewerOpenTarget } from '../../services/charts/openChartInViewer';
import { stubObjectUrls, stubViewportSize } from './chartViewerTestKit';

vi.mock('./pdfDocument', () => ({ loadPdfDocument: () => new Promise(() => {}) }));

let mounted: Rendered | null = null;

function createChart(chartId: string): ChartRecord {
  return { chart_id: chartId, airport_icao: 'ZSAM', name: `ZSAM ${chartId}`, type: 'APP', category: 'APP', geo_collaborated: false, recommend_procedures: [], recommend_runways: [], url: '', created_at: '' };
}

/** A file answer the test releases when it likes. */
function deferredFile() {
  let resolve: (file: ChartFile) => void = () => {};
  const promise = new Promise<ChartFile>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

function setScreen(wide: boolean): void {
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: wide && query === '(min-width: 768px)', addEventListener: () => {}, removeEventListener: () => {} }));
}

const renderOverlay = () =>
  render(
    <PrimaryPanelCoordinatorContext value={primaryPanelCoordinator}>
      <ChartViewerMapOverlay />
    </PrimaryPanelCoordinatorContext>,
  );

/** Opens a chart straight into the ready phase with `file`. */
function showFile(title: string, file: Blob, variant: 'image' | 'pdf'): void {
  act(() => {
    const store = chartViewerOverlayStore.getState();
    store.markReady(file, variant, store.beginOpen(title, title.split(' ')[1] ?? title, 'ZSAM', false));
  });
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');

beforeEach(() => {
  stubViewportSize(800, 852);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  chartViewerOverlayStore.getState().close();
  setScreen(false);
  airportsPanelStore.setState({ desktopOpen: false });
});

afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('the chart viewer window', () => {
  it('shows only the chart opened last when an earlier chart’s file arrives later', async () => {
    stubObjectUrls();
    mounted = await renderOverlay();
    const files = { A: deferredFile(), B: deferredFile() };
    const fetchFile = (_icao: string, chartId: string) => files[chartId as 'A' | 'B'].promise;
    let openA: Promise<void> = Promise.resolve();
    let openB: Promise<void> = Promise.resolve();
    act(() => {
      openA = openChartByItem(createChart('A'), { target: createChartViewerOpenTarget(), fetchFile });
      openB = openChartByItem(createChart('B'), { target: createChartViewerOpenTarget(), fetchFile });
    });
    expect(dialog()?.textContent).toContain(t('chartViewer.loading'));

    await act(async () => {
      files.B.resolve({ blob: new Blob(['bb'], { type: 'image/png' }), variant: 'image' });
      await openB;
    });
    await act(async () => {
      files.A.resolve({ blob: new Blob(['a'], { type: 'image/png' }), variant: 'image' });
      await openA;
    });
    expect(chartViewerOverlayStore.getState()).toMatchObject({ phase: 'ready', chartId: 'B', title: 'ZSAM B' });
    expect(dialog()?.querySelector('img')?.getAttribute('src')).toMatch(/^blob:test\/\d+-2$/);
    expect(dialog()?.querySelector('[data-nv-chart-header]')?.textContent).toContain('ZSAM B');
  });

  it('is a modal dialog named “Chart viewer” whose image error stays shown until closed', async () => {
    stubObjectUrls();
    mounted = await renderOverlay();
    showFile('ZSAM 10-9', new Blob(['x'], { type: 'image/png' }), 'image');
    expect(dialog()?.getAttribute('aria-modal')).toBe('true');
    expect(dialog()?.getAttribute('aria-label')).toBe(t('chartViewer.title'));
    act(() => {
      dialog()?.querySelector('img')?.dispatchEvent(new Event('error'));
    });
    expect(dialog()?.querySelector('[data-nv-chart-error]')?.textContent).toBe(t('chartViewer.errors.imageLoad'));
    act(() => dialog()?.querySelector<HTMLButtonElement>('[data-nv-chart-header] [data-nv-chart-close]')?.click());
    expect(dialog()).toBeNull();
  });

  it.each([
    ['a phone', false, false, '0px'],
    ['a wide screen', true, false, '48px'],
    ['a wide screen with a side panel open', true, true, '408px'],
  ])('on %s it starts %s from the left', async (_, wide, panelOpen, left) => {
    setScreen(wide);
    airportsPanelStore.setState({ desktopOpen: panelOpen });
    mounted = await renderOverlay();
    act(() => void chartViewerOverlayStore.getState().beginOpen('ZSAM 10-9', '10-9', 'ZSAM', false));
    expect(dialog()?.style.left).toBe(left);
  });

  it('draws no header over a PDF chart, and Escape closes it', async () => {
    stubObjectUrls();
    mounted = await renderOverlay();
    showFile('ZSAM 20-1', new Blob(['%PDF-1.7'], { type: 'application/pdf' }), 'pdf');
    expect(dialog()?.querySelector('[data-nv-chart-stage="pdf"]')).not.toBeNull();
    expect(dialog()?.querySelector('[data-nv-chart-header]')).toBeNull();
    expect(dialog()?.textContent).toContain(t('chartViewer.errors.pdfLoading'));
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(chartViewerOverlayStore.getState().phase).toBe('closed');
    expect(dialog()).toBeNull();
  });
});
