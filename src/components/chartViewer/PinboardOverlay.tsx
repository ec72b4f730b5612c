import { useDeferredValue, useEffect, useId, useRef, useState, type CSSProperties } from 'react';
import { chartCategoryColour } from '../../configs/charts/airportChartCategoryConfig';
import { useLeftContentLayout } from '../../hooks/useLeftContentLayout';
import { useTranslation } from '../../i18n';
import { openChartInViewer } from '../../services/charts/openChartInViewer';
import { pinboard, type PinnedChart } from '../../services/charts/pinboard';
import { useStore } from '../../store/createStore';
import { isAirportExpanded, pinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { PinIcon } from '../airports/pages/ChartsListItem';
import { InlineSpinner } from '../airports/shared/AirportPanelBits';
import { CollapsibleSection } from '../airports/shared/CollapsibleSection';
import { FloatingPanel } from '../common/mobile/FloatingPanel/FloatingPanel';
import '../airports/pages/ChartsTabPage.css';
import './PinboardOverlay.css';

/** The sheet's id in the bottom-sheet stack. */
export const PINBOARD_SHEET_ID = 'pinboardSheet';
/** How long the card takes to fade out before it is removed. */
export const PINBOARD_FADE_OUT_MS = 240;
/** The airport code of pinned charts that name none. */
export const UNKNOWN_AIRPORT = 'UNKN';

/** One airport's section of the pinboard. */
export interface PinboardGroup {
  code: string;
  charts: PinnedChart[];
}

const nameCollator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

/** The pinned charts whose name contains the trimmed query, ignoring case, by airport code with UNKN for none. */
export function pinboardGroups(charts: readonly PinnedChart[], query: string): PinboardGroup[] {
  const needle = query.trim().toUpperCase();
  const byCode = new Map<string, PinnedChart[]>();
  for (const chart of charts) {
    if (needle !== '' && !chart.name.toUpperCase().includes(needle)) continue;
    const code = chart.airport_icao.trim().toUpperCase() || UNKNOWN_AIRPORT;
    const list = byCode.get(code);
    if (list) list.push(chart);
    else byCode.set(code, [chart]);
  }
  return [...byCode.entries()]
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([code, list]) => ({ code, charts: list.sort((a, b) => nameCollator.compare(a.name, b.name)) }));
}

/** The card is drawn while open and while it fades out; it fades in after two display frames. */
function useFadePresence(open: boolean): { mounted: boolean; visible: boolean } {
  const [mounted, setMounted] = useState(open);
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (open) {
      setMounted(true);
      let second = 0;
      const first = requestAnimationFrame(() => {
        second = requestAnimationFrame(() => setVisible(true));
      });
      return () => {
        cancelAnimationFrame(first);
        cancelAnimationFrame(second);
      };
    }
    setVisible(false);
    const timer = setTimeout(() => setMounted(false), PINBOARD_FADE_OUT_MS);
    return () => clearTimeout(timer);
  }, [open]);
  return { mounted: mounted || open, visible: open && visible };
}

function PinboardRow({ chart }: { chart: PinnedChart }) {
  const { t } = useTranslation();
  const open = () => {
    // The window makes way for the viewer before the chart starts loading.
    pinboardOverlayStore.getState().close();
    void openChartInViewer(chart);
  };
  return (
    <li className="nv-pinboard-row" data-colour={chartCategoryColour(chart.category)} data-nv-pinboard-row={chart.chart_id}>
      <button type="button" className="nv-pinboard-row__open" onClick={open} data-nv-pinboard-open>
        <span className="nv-pinboard-row__name">{chart.name}</span>
        <span className="nv-pinboard-row__category">{chart.category}</span>
      </button>
      <button
        type="button"
        className="nv-pinboard-row__unpin"
        aria-label={t('pinboard.unpin')}
        title={t('pinboard.unpin')}
        onClick={() => {
          // A refused unpin is rolled back by the pinboard, which brings the row back.
          pinboard.setPinned(chart.chart_id, false).catch(() => undefined);
        }}
        data-nv-pinboard-unpin
      >
        <PinIcon filled />
      </button>
    </li>
  );
}

/** Search, sections and rows; mounted while the window is open, so each opening loads anew. */
function PinboardContent({ compact }: { compact: boolean }) {
  const { t } = useTranslation();
  const query = useStore(pinboardOverlayStore, (state) => state.query);
  const expanded = useStore(pinboardOverlayStore, (state) => state.expandedAirports);
  const deferredQuery = useDeferredValue(query);
  const [charts, setCharts] = useState<PinnedChart[] | null>(null);
  const [failure, setFailure] = useState<unknown>(null);

  useEffect(() => {
    const controller = new AbortController();
    const unsubscribe = pinboard.subscribe((list) => setCharts(list));
    pinboard.getList({ signal: controller.signal }).then(
      (list) => setCharts(list),
      (error: unknown) => {
        if (controller.signal.aborted) return;
        setFailure(error ?? new Error());
        setCharts(pinboard.cachedList() ?? null);
      },
    );
    return () => {
      controller.abort();
      unsubscribe();
    };
  }, []);

  const groups = pinboardGroups(charts ?? [], deferredQuery);
  const failureText = failure instanceof Error && failure.message.trim() ? failure.message : t('pinboard.fetchFailed');

  return (
    <div className={`nv-pinboard${compact ? ' nv-pinboard--compact' : ''}`} data-nv-pinboard-content>
      <input
        type="search"
        className="nv-pinboard__search"
        value={query}
        onChange={(event) => pinboardOverlayStore.getState().setQuery(event.target.value)}
        placeholder={t('pinboard.search')}
        aria-label={t('pinboard.search')}
        data-nv-pinboard-search
      />
      {failure !== null ? (
        <p className="nv-pinboard__error" role="alert" data-nv-pinboard-error>
          {failureText}
        </p>
      ) : null}
      {charts === null && failure === null ? <InlineSpinner label={t('pinboard.loading')} /> : null}
      {charts !== null && groups.length === 0 ? (
        <p className="nv-pinboard__empty" data-nv-pinboard-empty>
          {t('pinboard.empty')}
        </p>
      ) : null}
      {groups.map((group) => (
        <CollapsibleSection
          key={group.code}
          title={`${group.code} (${group.charts.length})`}
          open={isAirportExpanded({ expandedAirports: expanded }, group.code)}
          onOpenChange={(open) => pinboardOverlayStore.getState().setAirportExpanded(group.code, open)}
          dataKey={group.code}
        >
          <ul className="nv-pinboard__rows">
            {group.charts.map((chart) => (
              <PinboardRow key={chart.chart_id} chart={chart} />
            ))}
          </ul>
        </CollapsibleSection>
      ))}
    </div>
  );
}

function CloseButton({ label }: { label: string }) {
  return (
    <button type="button" className="nv-pinboard__close" aria-label={label} title={label} onClick={() => pinboardOverlayStore.getState().close()} data-nv-pinboard-close>
      <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true">
        <path d="M6 6l12 12M18 6L6 18" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
      </svg>
    </button>
  );
}

/** The floating card of wide screens, beside the navigation and any open panel. */
function PinboardCard({ open }: { open: boolean }) {
  const { t } = useTranslation();
  const titleId = useId();
  const { overlayLeftInsetPx } = useLeftContentLayout();
  const { mounted, visible } = useFadePresence(open);
  const cardRef = useRef<HTMLElement | null>(null);

  // Focus moves into the dialog while it is open and back to where it came from afterwards.
  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    cardRef.current?.querySelector<HTMLElement>('[data-nv-pinboard-search]')?.focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, [open]);

  if (!mounted) return null;
  const style = {
    '--nv-pinboard-left': `${overlayLeftInsetPx + 14}px`,
    '--nv-pinboard-inset': `${overlayLeftInsetPx}px`,
  } as CSSProperties;
  return (
    <div className="nv-pinboard-layer" data-visible={visible ? 'true' : 'false'} data-nv-pinboard-layer style={style}>
      <div className="nv-pinboard-backdrop" aria-hidden="true" onClick={() => pinboardOverlayStore.getState().close()} data-nv-pinboard-backdrop />
      <section ref={cardRef} className="nv-pinboard-card" role="dialog" aria-modal="true" aria-labelledby={titleId} data-nv-pinboard-card>
        <header className="nv-pinboard-card__header">
          <h2 className="nv-pinboard-card__title" id={titleId}>
            {t('pinboard.title')}
          </h2>
          <CloseButton label={t('pinboard.close')} />
        </header>
        <div className="nv-pinboard-card__body">{open ? <PinboardContent compact /> : null}</div>
      </section>
    </div>
  );
}

/**
 * The pinboard window, opened from the navigation: a floating card on wide screens, a bottom
 * sheet on phones. Escape closes it.
 */
export function PinboardOverlay() {
  const { t } = useTranslation();
  const open = useStore(pinboardOverlayStore, (state) => state.open);
  const { isTabletUp } = useLeftContentLayout();

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') pinboardOverlayStore.getState().close();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open]);

  if (isTabletUp) return <PinboardCard open={open} />;
  const title = t('pinboard.title');
  return (
    <FloatingPanel
      id={PINBOARD_SHEET_ID}
      open={open}
      onClose={() => pinboardOverlayStore.getState().close()}
      initialSnap="70"
      label={title}
      header={
        <div className="nv-pinboard-sheet__header">
          <h2 className="nv-pinboard-sheet__title">{title}</h2>
          <CloseButton label={t('pinboard.close')} />
        </div>
      }
    >
      <PinboardContent compact={false} />
    </FloatingPanel>
  );
}
