import { useTranslation } from '../../../i18n';
import type { RunwayRecord } from '../../../types/airport';
import { STRONG_HEADWIND_KT } from '../../../configs/operations/windThresholds';
import { crosswindTone, type RunwayWindComponentMap, type RunwayWindComponents } from '../../../services/airport/runwayWind/runwayWind';
import type { DisplayTone } from '../weather/metarDisplayUtils';
import { ToneBadge } from './AirportPanelBits';

const FEET_TO_METRES = 0.3048;

const identifierOf = (runway: RunwayRecord) => (typeof runway.runway_identifier === 'string' ? runway.runway_identifier : '—');
const bearingOf = (runway: RunwayRecord) =>
  typeof runway.runway_magnetic_bearing === 'number' && Number.isFinite(runway.runway_magnetic_bearing) ? `${Math.round(runway.runway_magnetic_bearing)}°` : '—';

/** Feet as whole metres; null when missing. */
export function feetToMetres(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? Math.round(value * FEET_TO_METRES) : null;
}

function alongTone(along: number): DisplayTone {
  if (along < 0) return 'neutral';
  return along >= STRONG_HEADWIND_KT ? 'warning' : 'success';
}

function WindRow({ runway, components }: { runway: RunwayRecord; components: RunwayWindComponents }) {
  const { t } = useTranslation();
  const along = components.alongWindKt;
  const alongText = Math.abs(along).toFixed(1);
  const crossText = components.crosswindKt.toFixed(1);
  return (
    <div className="nv-rwy-wind" data-nv-runway-wind={identifierOf(runway)}>
      <span className="nv-rwy-wind__id">{identifierOf(runway)}</span>
      <ToneBadge tone={alongTone(along)} title={t(along < 0 ? 'airports.runway.tailwindValue' : 'airports.runway.headwindValue', { value: alongText })}>
        <span aria-hidden="true">{along < 0 ? '↓' : '↑'}</span> <span data-nv-along>{alongText}</span> kt
      </ToneBadge>
      <ToneBadge
        tone={crosswindTone(components.crosswindKt)}
        title={t(components.crosswindFrom === 'left' ? 'airports.runway.crosswindLeft' : 'airports.runway.crosswindRight', { value: crossText })}
      >
        <span aria-hidden="true">{components.crosswindFrom === 'left' ? '→' : '←'}</span> <span data-nv-cross>{crossText}</span> kt
      </ToneBadge>
      <ToneBadge tone={along < 0 ? 'neutral' : 'success'}>{t(along < 0 ? 'airports.runway.tailwind' : 'airports.runway.headwind')}</ToneBadge>
    </div>
  );
}

/** One physical runway: both ends, its figures, and each end's wind components when there is wind. */
export function RunwayPairCard({
  left,
  right,
  title,
  components,
  windAvailable,
}: {
  left: RunwayRecord;
  right: RunwayRecord;
  title: string;
  components: RunwayWindComponentMap;
  windAvailable: boolean;
}) {
  const { t } = useTranslation();
  const na = t('airports.runway.notAvailable');
  const metres = (value: unknown) => {
    const converted = feetToMetres(value);
    if (converted === null) return na;
    return value === 0 ? String(converted) : `${converted} m`;
  };
  const threshold = feetToMetres(left.landing_threshold_elevation);
  const aid = [left.llz_identifier, right.llz_identifier].find((value) => typeof value === 'string' && value.trim() !== '');
  const ends = [left, right];
  return (
    <article className="nv-rwy-card" data-nv-runway-pair={title}>
      <div className="nv-rwy-card__ends">
        {ends.map((end, index) => (
          <div key={index} className={index === 0 ? 'nv-rwy-card__end' : 'nv-rwy-card__end nv-rwy-card__end--right'}>
            <span className="nv-rwy-card__id">{identifierOf(end)}</span>
            <span className="nv-rwy-card__bearing">{bearingOf(end)}</span>
          </div>
        ))}
      </div>
      <p className="nv-rwy-card__title">{title}</p>
      <dl className="nv-rwy-card__figures">
        <div>
          <dt>{t('airports.runway.length')}</dt>
          <dd>{metres(left.runway_length)}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.width')}</dt>
          <dd>{metres(left.runway_width)}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.thresholdElevation')}</dt>
          <dd>{threshold === null ? '—' : `${threshold} m`}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.approachAids')}</dt>
          <dd>{typeof aid === 'string' ? aid.trim() : na}</dd>
        </div>
      </dl>
      {windAvailable
        ? ends.map((end, index) => {
            const own = typeof end.runway_identifier === 'string' ? components[end.runway_identifier] : undefined;
            return own ? <WindRow key={index} runway={end} components={own} /> : null;
          })
        : null}
    </article>
  );
}
