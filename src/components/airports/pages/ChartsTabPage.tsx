import { useDeferredValue, useEffect, useId, useMemo, useState } from 'react';
import { airportChartCategoryConfig } from '../../../configs/charts/airportChartCategoryConfig';
import { useTranslation } from '../../../i18n';
import { chartGroups } from '../../../services/charts/chartsParse';
import { chartListCache } from '../../../services/charts/index';
import { openChartInViewer } from '../../../services/charts/openChartInViewer';
import { pinboard } from '../../../services/charts/pinboard';
import { chartViewerOverlayStore } from '../../../store/chartViewerOverlayStore';
import { useStore } from '../../../store/createStore';
import type { ChartCategory, ChartRecord } from '../../../types/chart';
import { EmptyState, InlineSpinner } from '../shared/AirportPanelBits';
import { CollapsibleSection } from '../shared/CollapsibleSection';
import { DetailTabBar } from '../shared/DetailTabBar';
import { ChartsListItem } from './ChartsListItem';
import './ChartsTabPage.css';

const CATEGORY_TABS = airportChartCategoryConfig.map((entry) => ({ id: entry.category, label: entry.label }));

const messageOf = (error: unknown, fallback: string): string => (error instanceof Error && error.message.trim() ? error.message : fallback);

/** Charts of `category` whose name, type and id contain the trimmed filter text, ignoring case. */
export function filterCharts(charts: readonly ChartRecord[], category: ChartCategory, filter: string): ChartRecord[] {
  const needle = filter.trim().toUpperCase();
  return charts.filter(
    (chart) => chart.category === category && (needle === '' || `${chart.name} ${chart.type} ${chart.chart_id}`.toUpperCase().includes(needle)),
  );
}

interface LoadedCharts {
  charts: ChartRecord[];
  /** Why the list could not be loaded; null once it was. */
  failure: unknown;
}

/**
 * The Charts tab of an airport: the five categories, a filter, and the charts in runway
 * groups; a chart opens in the viewer and pins to the pinboard. Mounted once per airport.
 */
export function ChartsTabPage({ icao }: { icao: string }) {
  const { t } = useTranslation();
  const listId = useId();
  const [category, setCategory] = useState<ChartCategory>('APT');
  const [filter, setFilter] = useState('');
  const deferredFilter = useDeferredValue(filter);
  const [loaded, setLoaded] = useState<LoadedCharts | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [pinnedIds, setPinnedIds] = useState<ReadonlySet<string>>(() => pinboard.pinnedIds() ?? new Set());
  const [openGroups, setOpenGroups] = useState<Readonly<Record<string, boolean>>>({});
  const activeChart = useStore(chartViewerOverlayStore, (state) => (state.phase === 'closed' ? null : `${state.airportIcao}:${state.chartId ?? ''}`));

  useEffect(() => pinboard.subscribe((list) => setPinnedIds(new Set(list.map((chart) => chart.chart_id)))), []);

  useEffect(() => {
    const controller = new AbortController();
    const { signal } = controller;
    setLoaded(null);
    void Promise.allSettled([chartListCache.load(icao, { signal }), pinboard.getList({ signal })]).then(([list, pins]) => {
      if (signal.aborted) return;
      // A pinboard that cannot be read leaves the charts usable, just with nothing marked pinned.
      setPinnedIds(pins.status === 'fulfilled' ? new Set(pins.value.map((chart) => chart.chart_id)) : new Set());
      setLoaded(list.status === 'fulfilled' ? { charts: list.value, failure: null } : { charts: [], failure: list.reason ?? new Error() });
    });
    return () => controller.abort();
  }, [icao, attempt]);

  const charts = loaded?.charts;
  const groups = useMemo(() => chartGroups(filterCharts(charts ?? [], category, deferredFilter), t), [charts, category, deferredFilter, t]);

  const togglePin = (chart: ChartRecord) => {
    // The pinboard rolls a failed change back itself; the button then simply shows the old state.
    pinboard.setPinned(chart.chart_id, !pinnedIds.has(chart.chart_id), chart).catch(() => undefined);
  };

  let body;
  if (!loaded) body = <InlineSpinner label={t('airports.charts.loading')} />;
  else if (loaded.failure !== null) {
    body = (
      <div className="nv-charts-error" role="alert" data-nv-charts-error>
        <p className="nv-charts-error__text">{messageOf(loaded.failure, t('errors.loadChartsFailed'))}</p>
        <button type="button" className="nv-charts-error__retry" onClick={() => setAttempt((count) => count + 1)} data-nv-charts-retry>
          {t('airports.charts.retry')}
        </button>
      </div>
    );
  } else if (groups.length === 0) body = <EmptyState>{t('airports.charts.emptyCategory')}</EmptyState>;
  else {
    body = groups.map((group) => (
      <CollapsibleSection
        key={group.key}
        title={group.title}
        count={group.items.length}
        open={openGroups[group.key] ?? true}
        onOpenChange={(open) => setOpenGroups((current) => ({ ...current, [group.key]: open }))}
        dataKey={group.key}
      >
        <ul className="nv-charts-items">
          {group.items.map((chart) => (
            <ChartsListItem
              key={chart.chart_id}
              chart={chart}
              active={activeChart === `${chart.airport_icao}:${chart.chart_id}`}
              pinned={pinnedIds.has(chart.chart_id)}
              onOpen={() => void openChartInViewer(chart, { withGeoreference: true })}
              onTogglePin={() => togglePin(chart)}
            />
          ))}
        </ul>
      </CollapsibleSection>
    ));
  }

  return (
    <div className="nv-charts" data-nv-charts-tab={category}>
      <div className="nv-charts__controls">
        <div className="nv-charts__categories" data-nv-chart-categories>
          <DetailTabBar tabs={CATEGORY_TABS} active={category} onSelect={setCategory} label={t('airports.charts.categories')} panelId={listId} />
        </div>
        <input
          type="search"
          className="nv-charts__search"
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
          placeholder={t('airports.charts.search')}
          aria-label={t('airports.charts.search')}
          data-nv-charts-search
        />
      </div>
      <div className="nv-charts__list" id={listId} role="tabpanel" aria-labelledby={`${listId}-tab-${category}`} aria-busy={!loaded}>
        {body}
      </div>
    </div>
  );
}
