import { useTranslation } from '../../../i18n';
import { windDirection, windSpeed } from '../../../services/airport/weatherReportReading';
import { visibilityText } from '../../../services/airport/visibilityParser';
import type { MetarRecord } from '../../../types/weather';
import { reportTimeText } from './metarDisplayUtils';

const NONE = '—';
const withUnit = (value: unknown, unit: string) => (typeof value === 'number' && Number.isFinite(value) ? `${value} ${unit}` : NONE);

/** The decoded values of an observation as label and text, in display order. */
export function metarFieldValues(metar: MetarRecord): { key: string; value: string }[] {
  const direction = windDirection(metar);
  const speed = windSpeed(metar);
  return [
    { key: 'temp', value: withUnit(metar.temp, '°C') },
    { key: 'dewpoint', value: withUnit(metar.dewp, '°C') },
    { key: 'windDir', value: direction !== null ? `${Math.round(direction)}°` : typeof metar.wdir === 'string' && metar.wdir.trim() ? metar.wdir.trim() : NONE },
    { key: 'windSpeed', value: speed !== null ? `${speed} kt` : NONE },
    { key: 'visibility', value: visibilityText(metar.visib) },
    { key: 'altimeter', value: withUnit(metar.altim, 'hPa') },
  ];
}

/** An observation's time line, six decoded values and the cloud cover. */
export function MetarDecodedFields({ metar, showObservation = true }: { metar: MetarRecord; showObservation?: boolean }) {
  const { t } = useTranslation();
  const name = typeof metar.name === 'string' && metar.name.trim() ? ` · ${metar.name.trim()}` : '';
  return (
    <div className="nv-wx-fields-block">
      {showObservation ? (
        <p className="nv-wx-line" data-nv-observation-line>
          <span className="nv-wx-line__label">{t('airports.weather.observation')}</span> {reportTimeText(metar.obsTime)}
          {name}
        </p>
      ) : null}
      <dl className="nv-wx-fields">
        {metarFieldValues(metar).map((field) => (
          <div key={field.key} className="nv-wx-fields__cell" data-nv-wx-field={field.key}>
            <dt>{t(`airports.weather.fields.${field.key}`)}</dt>
            <dd>{field.value}</dd>
          </div>
        ))}
      </dl>
      {typeof metar.cover === 'string' && metar.cover.trim() ? (
        <p className="nv-wx-line" data-nv-cloud-cover>
          {t('airports.weather.cloudCover', { value: metar.cover.trim() })}
        </p>
      ) : null}
    </div>
  );
}
