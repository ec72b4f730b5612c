import { useTranslation } from '../../../i18n';

/** The small marks of a report: simulated (made offline, not observed) and old. */
export function ReportMarks({ source, stale }: { source?: unknown; stale?: unknown }) {
  const { t } = useTranslation();
  const simulated = source === 'simulated';
  if (!simulated && stale !== true) return null;
  return (
    <span className="nv-wx-marks">
      {simulated ? (
        <span className="nv-wx-mark nv-wx-mark--simulated" title={t('airports.weather.simulatedHint')} data-nv-simulated-mark>
          {t('airports.weather.simulated')}
        </span>
      ) : null}
      {stale === true ? (
        <span className="nv-wx-mark nv-wx-mark--stale" title={t('airports.weather.staleHint')} data-nv-stale-mark>
          {t('airports.weather.stale')}
        </span>
      ) : null}
    </span>
  );
}
