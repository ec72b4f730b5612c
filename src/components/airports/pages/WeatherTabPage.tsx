import { useEffect, useState } from 'react';
import { useTranslation } from '../../../i18n';
import type { AirportWeather, WeatherSnapshot } from '../../../types/weather';
import { EmptyState, ToneBadge } from '../shared/AirportPanelBits';
import { MetarDecodedFields } from '../weather/MetarDecodedFields';
import { flightCategoryBanner, flightCategoryTone, hasTafPeriods, isUsefulMetar, reportTimeText } from '../weather/metarDisplayUtils';
import { ReportMarks } from '../weather/ReportMarks';
import { TafTimeline } from '../weather/TafTimeline';
import { WeatherAnalysisLoader } from '../weather/WeatherAnalysisLoader';

/** How long the skeleton stays after the first weather arrived, so it does not flicker. */
const LOADER_HOLD_MS = 2000;

/** Keeps the skeleton up while the first weather loads, and a little after. */
function useLoaderHold(loading: boolean): boolean {
  const [holding, setHolding] = useState(loading);
  useEffect(() => {
    if (loading) {
      setHolding(true);
      return undefined;
    }
    if (!holding) return undefined;
    const timer = setTimeout(() => setHolding(false), LOADER_HOLD_MS);
    return () => clearTimeout(timer);
  }, [loading, holding]);
  return holding;
}

const station = (value: unknown) => (typeof value === 'string' && value.trim() ? value.trim() : '—');

/** The WX tab: decoded observation with its category, and the forecast with its periods. */
export function WeatherTabPage({ icao, weather, snapshot }: { icao: string; weather: AirportWeather | null; snapshot: WeatherSnapshot }) {
  const { t } = useTranslation();
  const holding = useLoaderHold(snapshot.loading && !weather);
  if (holding) return <WeatherAnalysisLoader />;

  const metar = weather?.metar ?? null;
  const taf = weather?.taf ?? null;
  const usefulMetar = isUsefulMetar(metar);
  const usefulTaf = hasTafPeriods(taf);
  if (!usefulMetar && !usefulTaf) {
    return (
      <div className="nv-wx-empty" data-nv-weather-empty>
        <p className="nv-wx-empty__code">{icao}</p>
        <EmptyState>{t('airports.weather.noData')}</EmptyState>
      </div>
    );
  }

  const banner = flightCategoryBanner(metar?.fltCat);
  const heading = usefulMetar && taf ? 'METAR · TAF' : usefulMetar ? 'METAR' : 'TAF';
  const name = (value: unknown) => (typeof value === 'string' && value.trim() ? ` · ${value.trim()}` : '');
  return (
    <div className="nv-wx" data-nv-weather-tab>
      <div className="nv-wx__header">
        <h4 className="nv-apt-tab-title">{heading}</h4>
      </div>
      {snapshot.error ? (
        <p className="nv-wx-error" role="alert" data-nv-weather-error>
          {t('airports.weather.updateFailed', { message: snapshot.error })}
        </p>
      ) : null}

      {metar ? (
        <article className="nv-wx-card" data-nv-metar-card>
          <div className="nv-wx-card__head">
            <h5 className="nv-wx-card__kind">METAR</h5>
            <span className="nv-wx-card__station">{station(metar.icaoId)}</span>
            {metar.fltCat ? <ToneBadge tone={flightCategoryTone(metar.fltCat)}>{String(metar.fltCat).toUpperCase()}</ToneBadge> : null}
            <ReportMarks source={metar.source} stale={metar.stale} />
          </div>
          {banner ? (
            <p className="nv-wx-banner" data-nv-category-banner={banner.category}>
              <span className="nv-wx-banner__dot" style={{ background: banner.dotColor }} aria-hidden="true" />
              {banner.category} · {t(banner.titleKey)}
            </p>
          ) : null}
          <MetarDecodedFields metar={metar} />
          {typeof metar.rawOb === 'string' && metar.rawOb.trim() ? <pre className="nv-wx-raw">{metar.rawOb}</pre> : null}
        </article>
      ) : null}

      {taf ? (
        <article className="nv-wx-card" data-nv-taf-card>
          <div className="nv-wx-card__head">
            <h5 className="nv-wx-card__kind">TAF</h5>
            <span className="nv-wx-card__station">{station(taf.icaoId)}</span>
            <ToneBadge tone="info">{t('airports.weather.forecast')}</ToneBadge>
            <ReportMarks source={taf.source} stale={taf.stale} />
          </div>
          <p className="nv-wx-line">
            <span className="nv-wx-line__label">{t('airports.weather.issued')}</span> {typeof taf.issueTime === 'string' ? taf.issueTime : '—'}
            {name(taf.name)}
          </p>
          <p className="nv-wx-line">
            <span className="nv-wx-line__label">{t('airports.weather.valid')}</span> {reportTimeText(taf.validTimeFrom)} — {reportTimeText(taf.validTimeTo)}
          </p>
          {usefulTaf ? <TafTimeline periods={taf.fcsts ?? []} /> : null}
          {typeof taf.rawTAF === 'string' && taf.rawTAF.trim() ? <pre className="nv-wx-raw">{taf.rawTAF}</pre> : null}
          {typeof taf.remarks === 'string' && taf.remarks.trim() ? (
            <p className="nv-wx-line">{t('airports.weather.remarks', { remarks: taf.remarks.trim() })}</p>
          ) : null}
        </article>
      ) : null}
    </div>
  );
}
