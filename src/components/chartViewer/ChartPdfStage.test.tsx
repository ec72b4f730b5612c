// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { t } from '../../i18n';
import { render, type Rendered } from '../../test/render';
import { waitForState } from '../../test/waitForState';
import { ChartPdfStage } from './ChartPdfStage';
import { stubObjectUrls } from './chartViewerTestKit';
import { loadPdfDocument, type PdfDocument } from './pdfDocument';

vi.mock('./pdfDocument', () => ({ loadPdfDocument: vi.fn() }));

let mounted: Rendered | null = null;

/** A one-page document whose page draws at once. */
function createDocument() {
  const render = vi.fn(() => ({ promise: Promise.resolve(), cancel: () => {} }));
  const page = { getViewport: ({ scale }: { scale: number }) => ({ width: 600 * scale, height: 800 * scale }), render };
  return { numPages: 1, getPage: vi.fn(() => Promise.resolve(page)), destroy: vi.fn(() => Promise.resolve()), render };
}

beforeEach(() => {
  vi.mocked(loadPdfDocument).mockReset();
  // Pages are laid out 600 px wide: the stage's width less its gutters.
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(648);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('the PDF stage', () => {
  it.each([
    ['a local file address is read directly', 'blob:test/doc', null, 'blob:test/doc'],
    ['a relative address is read directly', '/files/20-1.pdf', null, '/files/20-1.pdf'],
    ['a remote address is downloaded first', 'https://charts.example.com/20-1.pdf?sig=x', 200, /^blob:test\/1-8$/],
  ] as const)('%s', async (_, src, status, opened) => {
    const { revoked } = stubObjectUrls();
    const fetch = vi.fn((url: string, init: RequestInit) => {
      void url;
      void init;
      return Promise.resolve(new Response('%PDF-1.7', { status: status ?? 200 }));
    });
    vi.stubGlobal('fetch', fetch);
    const document = createDocument();
    vi.mocked(loadPdfDocument).mockResolvedValue(document as unknown as PdfDocument);
    mounted = await render(<ChartPdfStage src={src} onLoadError={() => {}} />);
    await waitForState(() => expect(loadPdfDocument).toHaveBeenCalled());
    expect(vi.mocked(loadPdfDocument).mock.calls[0]?.[0]).toMatch(opened);
    expect(fetch).toHaveBeenCalledTimes(status === null ? 0 : 1);
    if (status !== null) expect(fetch.mock.calls[0]?.[1]).toMatchObject({ credentials: 'omit' });
    await waitForState(() => expect(mounted?.container.textContent).not.toContain(t('chartViewer.errors.pdfLoading')));
    expect(mounted.container.querySelectorAll('[data-nv-pdf-page]')).toHaveLength(1);

    mounted.unmount();
    mounted = null;
    expect(document.destroy).toHaveBeenCalled();
    if (status !== null) expect(revoked).toEqual([vi.mocked(loadPdfDocument).mock.calls[0]?.[0]]);
  });

  it.each([
    ['a failed download', 'https://charts.example.com/20-1.pdf', 'chartViewer.errors.pdfDownload'],
    ['a document that cannot be read', 'blob:test/doc', 'chartViewer.errors.pdfLoad'],
  ])('%s is reported', async (_, src, key) => {
    stubObjectUrls();
    vi.stubGlobal('fetch', () => Promise.resolve(new Response('gone', { status: 404 })));
    vi.mocked(loadPdfDocument).mockRejectedValue(new Error('Invalid PDF structure'));
    const onLoadError = vi.fn();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    mounted = await render(<ChartPdfStage src={src} onLoadError={onLoadError} />);
    await waitForState(() => expect(onLoadError).toHaveBeenCalledWith(t(key)));
  });

  it('zooming draws the pages again at the new width', async () => {
    stubObjectUrls();
    const document = createDocument();
    vi.mocked(loadPdfDocument).mockResolvedValue(document as unknown as PdfDocument);
    mounted = await render(<ChartPdfStage src="blob:test/doc" />);
    await waitForState(() => expect(document.render).toHaveBeenCalledTimes(1));
    const zoomIn = mounted.container.querySelector<HTMLButtonElement>('[data-nv-chart-tool="zoomIn"]');
    await act(async () => {
      zoomIn?.click();
      await Promise.resolve();
    });
    await waitForState(() => expect(document.render).toHaveBeenCalledTimes(2));
    const canvas = mounted.container.querySelector<HTMLCanvasElement>('[data-nv-pdf-page="1"]');
    expect(canvas?.style.width).toBe(`${Math.round(600 * 1.14)}px`);
  });
});
