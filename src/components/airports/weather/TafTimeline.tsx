import { useTranslation } from '../../../i18n';
import { visibilityText } from '../../../services/airport/visibilityParser';
import type { TafPeriod } from '../../../types/weather';
import { ToneBadge } from '../shared/AirportPanelBits';
import { deliveredText, flightCategoryTone, reportTimeText, tafPeriodMarks } from './metarDisplayUtils';

/** The detail line of a period: wind as delivered, visibility, then the change and weather text. */
export function tafPeriodDetail(period: TafPeriod): string {
  const wx = typeof period.wxString === 'string' && period.wxString.trim() ? ` · ${period.wxString.trim()}` : '';
  return `${deliveredText(period.wdir)}° / ${deliveredText(period.wspd)} kt · ${visibilityText(period.visib)}${wx}`;
}

/** The forecast's periods in service order, each with its time range, marks and conditions. */
export function TafTimeline({ periods }: { periods: readonly TafPeriod[] }) {
  const { t } = useTranslation();
  return (
    <ol className="nv-wx-timeline" aria-label={t('airports.weather.periods')} data-nv-taf-timeline>
      {periods.map((period, index) => {
        const marks = tafPeriodMarks(period);
        return (
          <li key={index} className="nv-wx-timeline__row" data-nv-taf-period={index}>
            <span className="nv-wx-timeline__dot" style={{ background: marks.dotColor }} aria-hidden="true" />
            <div className="nv-wx-timeline__body">
              <div className="nv-wx-timeline__head">
                <span className="nv-wx-timeline__time">
                  {reportTimeText(period.timeFrom)} – {reportTimeText(period.timeTo)}
                </span>
                {marks.change ? <ToneBadge tone="warning">{marks.change}</ToneBadge> : null}
                {marks.category ? <ToneBadge tone={flightCategoryTone(marks.category)}>{marks.category}</ToneBadge> : null}
              </div>
              <p className="nv-wx-timeline__detail">{tafPeriodDetail(period)}</p>
            </div>
          </li>
        );
      })}
    </ol>
  );
}
