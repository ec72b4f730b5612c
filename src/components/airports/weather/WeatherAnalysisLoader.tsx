import { useTranslation } from '../../../i18n';

/** Placeholder cards shown while the first weather arrives. */
export function WeatherAnalysisLoader() {
  const { t } = useTranslation();
  return (
    <div className="nv-wx-loader" role="status" aria-live="polite" data-nv-weather-loader>
      <div className="nv-wx-loader__card" />
      <div className="nv-wx-loader__card nv-wx-loader__card--short" />
      <p className="nv-wx-loader__text">{t('airports.weather.analyzing')}</p>
    </div>
  );
}
