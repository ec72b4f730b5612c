// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { t } from '../../i18n';
import { chartAnnotationsStore } from '../../store/chartAnnotationsStore';
import { runUserBoundResets } from '../../store/userBoundResets';
import { render, type Rendered } from '../../test/render';
import { ChartImageStage } from './ChartImageStage';
import { clickTool, loadImage, pointer, stubViewportSize } from './chartViewerTestKit';

let mounted: Rendered | null = null;

/** A chart (1000 × 1000 unless told) in an 800 × 852 viewport: its fit area is 800 × 800. */
async function renderStage(annotationKey: string | null = 'chart-10-9', image: [number, number] = [1000, 1000]) {
  mounted = await render(<ChartImageStage src="blob:test/chart" annotationKey={annotationKey} />);
  await loadImage(mounted.container, image[0], image[1]);
  const { container } = mounted;
  const viewport = container.querySelector('.nv-chart-stage__viewport') as HTMLElement;
  const layer = container.querySelector('.nv-chart-stage__layer') as HTMLElement;
  return { container, viewport, layer, marks: () => Number(container.querySelector('[data-nv-chart-marks]')?.getAttribute('data-nv-chart-marks')) };
}

function drag(viewport: Element, from: { x: number; y: number }, to: { x: number; y: number }, options: { id?: number; pointerType?: 'mouse' | 'touch' } = {}) {
  pointer(viewport, 'pointerdown', from, options);
  pointer(viewport, 'pointermove', { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 }, options);
  pointer(viewport, 'pointermove', to, options);
  pointer(viewport, 'pointerup', to, options);
}

beforeEach(() => {
  stubViewportSize(800, 852);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  runUserBoundResets();
});

afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('the image stage', () => {
  it('a drag pans the contain-fitted chart at its fitted scale and leaves fit mode', async () => {
    const { container, viewport, layer } = await renderStage('portrait', [1000, 2000]);
    expect(viewport.dataset.nvFitMode).toBe('contain');
    expect(Number(viewport.dataset.nvScale)).toBeCloseTo(0.4);
    // Fitted to the width the chart is 800 × 1600: it cannot move sideways, only up and down.
    clickTool(container, 'fitWidth');
    drag(viewport, { x: 400, y: 400 }, { x: 300, y: 420 });
    expect(viewport.dataset.nvFitMode).toBe('none');
    expect(Number(viewport.dataset.nvScale)).toBeCloseTo(0.8);
    expect(layer.style.transform).toBe(`translate(calc(-50% + 0px), calc(-50% + 20px)) rotate(0deg) scale(0.8)`);
    // A fresh contain fit (400 × 800 in 800 × 800) cannot leave the area sideways either.
    clickTool(container, 'contain');
    drag(viewport, { x: 400, y: 400 }, { x: 900, y: 400 });
    expect(layer.style.transform).toBe(`translate(calc(-50% + 200px), calc(-50% + 0px)) rotate(0deg) scale(0.4)`);
  });

  it('two fingers pinch about their midpoint, by at most the step bound per frame, and then leave fit mode', async () => {
    const { viewport, layer } = await renderStage();
    const touch = (id: number) => ({ id, pointerType: 'touch' as const });
    pointer(viewport, 'pointerdown', { x: 300, y: 452 }, touch(1));
    pointer(viewport, 'pointerdown', { x: 500, y: 452 }, touch(2));
    pointer(viewport, 'pointermove', { x: 100, y: 452 }, touch(1));
    pointer(viewport, 'pointermove', { x: 700, y: 452 }, touch(2));
    pointer(viewport, 'pointerup', { x: 700, y: 452 }, touch(2));
    pointer(viewport, 'pointerup', { x: 100, y: 452 }, touch(1));
    expect(viewport.dataset.nvFitMode).toBe('none');
    // Three times the finger distance, damped, is still bounded to one step in the one frame drawn.
    expect(Number(viewport.dataset.nvScale)).toBeCloseTo(0.8 * 1.058, 4);
    expect(layer.style.transform).toBe(`translate(calc(-50% + 0px), calc(-50% + 0px)) rotate(0deg) scale(${0.8 * 1.058})`);
  });

  it('with the draw tool a drag draws a mark and does not pan; two fingers do not pinch', async () => {
    const { container, viewport, layer, marks } = await renderStage();
    const before = layer.style.transform;
    clickTool(container, 'draw');
    expect(container.querySelector('[data-nv-chart-tool="draw"]')?.getAttribute('aria-pressed')).toBe('true');
    drag(viewport, { x: 300, y: 300 }, { x: 500, y: 500 });
    expect(marks()).toBe(1);

    pointer(viewport, 'pointerdown', { x: 300, y: 300 }, { id: 7, pointerType: 'touch' });
    pointer(viewport, 'pointerdown', { x: 500, y: 500 }, { id: 8, pointerType: 'touch' });
    pointer(viewport, 'pointermove', { x: 200, y: 200 }, { id: 7, pointerType: 'touch' });
    pointer(viewport, 'pointermove', { x: 700, y: 700 }, { id: 8, pointerType: 'touch' });
    pointer(viewport, 'pointerup', { x: 700, y: 700 }, { id: 8, pointerType: 'touch' });
    pointer(viewport, 'pointerup', { x: 200, y: 200 }, { id: 7, pointerType: 'touch' });
    expect(marks()).toBe(2);
    expect(layer.style.transform).toBe(before);
    expect(viewport.dataset.nvFitMode).toBe('contain');
    expect(chartAnnotationsStore.getState().byChart['chart-10-9']?.actions.map((mark) => mark.points.length)).toEqual([3, 2]);
  });

  it('marks and brush settings come back when the chart is opened again, and are gone after sign-out', async () => {
    let stage = await renderStage();
    clickTool(stage.container, 'draw');
    act(() => (stage.container.querySelector('[data-nv-chart-color="#3b82f6"]') as HTMLButtonElement).click());
    act(() => (stage.container.querySelector('[data-nv-chart-brush="marker"]') as HTMLButtonElement).click());
    drag(stage.viewport, { x: 100, y: 100 }, { x: 200, y: 150 });
    // Leaving in the middle of a stroke keeps it too.
    pointer(stage.viewport, 'pointerdown', { x: 400, y: 400 });
    pointer(stage.viewport, 'pointermove', { x: 420, y: 410 });
    mounted?.unmount();

    stage = await renderStage();
    expect(stage.marks()).toBe(2);
    clickTool(stage.container, 'draw');
    expect(stage.container.querySelector('[data-nv-chart-color="#3b82f6"]')?.getAttribute('aria-pressed')).toBe('true');
    expect(stage.container.querySelector('[data-nv-chart-brush="marker"]')?.getAttribute('aria-checked')).toBe('true');
    clickTool(stage.container, 'undo');
    expect(stage.marks()).toBe(1);
    // Signing out while the chart is still shown: leaving the stage afterwards saves nothing back.
    runUserBoundResets();
    mounted?.unmount();

    stage = await renderStage();
    expect(stage.marks()).toBe(0);
    expect(chartAnnotationsStore.getState().byChart).toEqual({});
  });

  it('clearing removes the marks and the chart’s snapshot', async () => {
    const stage = await renderStage();
    clickTool(stage.container, 'erase');
    drag(stage.viewport, { x: 100, y: 100 }, { x: 200, y: 150 });
    expect(chartAnnotationsStore.getState().byChart['chart-10-9']?.actions[0]).toMatchObject({ mode: 'erase', brush: { size: 12 } });
    clickTool(stage.container, 'clear');
    expect(stage.marks()).toBe(0);
    mounted?.unmount();
    mounted = null;
    expect(chartAnnotationsStore.getState().byChart).toEqual({});
  });

  it('the wheel zooms about the pointer and keeps the page from scrolling', async () => {
    const { viewport } = await renderStage();
    const wheel = new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: -100, clientX: 0, clientY: 52 });
    act(() => {
      viewport.dispatchEvent(wheel);
    });
    expect(wheel.defaultPrevented).toBe(true);
    expect(Number(viewport.dataset.nvScale)).toBeCloseTo(0.8 * 1.07);
    expect(viewport.dataset.nvFitMode).toBe('none');
  });

  it('reports a chart image that fails to load', async () => {
    const onLoadError = vi.fn();
    mounted = await render(<ChartImageStage src="blob:test/broken" annotationKey="x" onLoadError={onLoadError} />);
    expect(mounted.container.textContent).toContain(t('chartViewer.errors.imageLoading'));
    act(() => {
      mounted!.container.querySelector('img')!.dispatchEvent(new Event('error'));
    });
    expect(onLoadError).toHaveBeenCalledWith(t('chartViewer.errors.imageLoad'));
  });
});
