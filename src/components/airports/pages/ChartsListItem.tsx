import { useTranslation } from '../../../i18n';
import { chartCategoryColour } from '../../../configs/charts/airportChartCategoryConfig';
import { isGeneratedChart } from '../../../services/charts/chartRecords';
import type { ChartRecord } from '../../../types/chart';

/** A pin drawn filled while the chart is pinned. */
export function PinIcon({ filled }: { filled: boolean }) {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true">
      <path
        d="M15 3l6 6-3 1-3.5 3.5L14 19l-3-3-5 5-1-1 5-5-3-3 5.5-.5L16 6z"
        fill={filled ? 'currentColor' : 'none'}
        stroke="currentColor"
        strokeWidth="1.8"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/**
 * One chart of the charts tab: an accented card in its category's colour with the name and
 * "ICAO · CATEGORY"; the card opens the chart, the pin button only pins or unpins.
 */
export function ChartsListItem({
  chart,
  active,
  pinned,
  onOpen,
  onTogglePin,
}: {
  chart: ChartRecord;
  /** Open in the viewer. */
  active: boolean;
  pinned: boolean;
  onOpen: () => void;
  onTogglePin: () => void;
}) {
  const { t } = useTranslation();
  const generated = isGeneratedChart(chart);
  const hint = chart.airac_cycle
    ? t('airports.charts.generatedHintCycle', { cycle: chart.airac_cycle })
    : t('airports.charts.generatedHint');
  return (
    <li
      className="nv-chart-item"
      data-colour={chartCategoryColour(chart.category)}
      data-active={active ? 'true' : 'false'}
      data-nv-chart-item={chart.chart_id}
    >
      <button type="button" className="nv-chart-item__open" onClick={onOpen} aria-current={active ? 'true' : undefined} data-nv-chart-open>
        <span className="nv-chart-item__name">{chart.name || chart.chart_id}</span>
        <span className="nv-chart-item__meta">
          <span>
            {chart.airport_icao || '—'} · {chart.category}
          </span>
          {generated ? (
            <span className="nv-chart-item__generated" title={hint} data-nv-chart-generated>
              {t('airports.charts.generated')}
              <span className="nv-chart-visually-hidden">{` – ${hint}`}</span>
            </span>
          ) : null}
        </span>
      </button>
      <button
        type="button"
        className="nv-chart-item__pin"
        aria-pressed={pinned}
        aria-label={t(pinned ? 'airports.charts.unpin' : 'airports.charts.pin')}
        title={t(pinned ? 'airports.charts.unpin' : 'airports.charts.pin')}
        onClick={(event) => {
          event.stopPropagation();
          onTogglePin();
        }}
        data-nv-chart-pin={pinned ? 'pinned' : 'unpinned'}
      >
        <PinIcon filled={pinned} />
      </button>
    </li>
  );
}
