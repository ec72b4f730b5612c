import { useEffect, useState, type ReactNode } from 'react';
import { getAirportCacheStatus } from '../adminApi';
import { cacheRatePercent, formatKilobytes, formatMegabytes, GOOD_CACHE_RATE_PERCENT, NO_VALUE } from '../adminFormat';
import { failureText, isCancelled, successData } from '../adminErrors';
import { t } from '../adminTexts';
import type { AirportCacheStatus } from '../adminTypes';
import { ErrorLine } from '../ui/ErrorLine';

type DetailState = { loading: true } | { loading: false; status: AirportCacheStatus | null; error: string | null };

function CacheRate({ cached, total }: { cached: number; total: number }) {
  const percent = cacheRatePercent(cached, total);
  if (percent === null) return <span data-adm-cache-rate="">{NO_VALUE}</span>;
  const tone = percent >= GOOD_CACHE_RATE_PERCENT ? 'good' : 'warn';
  return (
    <span className={`adm-tone--${tone}`} data-adm-cache-rate={tone}>
      {percent}%
    </span>
  );
}

function Summary({ status }: { status: AirportCacheStatus }) {
  const { total_charts: total, cached_charts: cached, total_size: size } = status.summary;
  const items: [string, ReactNode][] = [
    [t('admin.cache.detail.totalCharts'), total],
    [t('admin.cache.detail.cachedCharts'), cached],
    [t('admin.cache.detail.totalSize'), t('admin.cache.megabytes', { value: formatMegabytes(size) })],
    [t('admin.cache.detail.cacheRate'), <CacheRate key="rate" cached={cached} total={total} />],
  ];
  return (
    <dl className="adm-summary">
      {items.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function ChartTable({ status }: { status: AirportCacheStatus }) {
  const heads = ['chartId', 'name', 'category', 'airac', 'revision', 'png', 'pngSize'] as const;
  return (
    <table className="adm-table adm-table--inner">
      <thead>
        <tr>
          {heads.map((head) => (
            <th key={head}>{t(`admin.cache.detail.${head}`)}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {status.charts.map((chart) => (
          <tr key={chart.chart_id}>
            <td>
              <code>{chart.chart_id}</code>
            </td>
            <td>{chart.name}</td>
            <td>{chart.category}</td>
            <td>{chart.airac_cycle}</td>
            <td>{chart.revision_date}</td>
            <td>{chart.has_png ? t('admin.cache.yes') : t('admin.cache.no')}</td>
            <td>{chart.has_png ? t('admin.cache.kilobytes', { value: formatKilobytes(chart.png_size) }) : NO_VALUE}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** An airport's cache summary and charts, loaded when it opens. */
export function AirportDetail({ icao }: { icao: string }) {
  const [state, setState] = useState<DetailState>({ loading: true });
  useEffect(() => {
    const controller = new AbortController();
    getAirportCacheStatus(icao, { signal: controller.signal })
      .then((envelope) => {
        const status = successData(envelope);
        const usable = status !== null && typeof status.summary === 'object' && status.summary !== null && Array.isArray(status.charts);
        setState({ loading: false, status: usable ? status : null, error: null });
      })
      .catch((error: unknown) => {
        if (!isCancelled(error)) setState({ loading: false, status: null, error: failureText(error) });
      });
    return () => controller.abort();
  }, [icao]);

  if (state.loading) return <p className="adm-muted">{t('admin.common.loading')}</p>;
  return (
    <div className="adm-detail" data-adm-detail={icao}>
      <ErrorLine message={state.error} />
      {state.status ? <Summary status={state.status} /> : null}
      {state.status && state.status.charts.length > 0 ? <ChartTable status={state.status} /> : <p className="adm-muted">{t('admin.cache.detail.noData')}</p>}
    </div>
  );
}
