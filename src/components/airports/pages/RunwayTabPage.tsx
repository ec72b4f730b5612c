import { useMemo } from 'react';
import { useTranslation } from '../../../i18n';
import { generatedRunwaySummary } from '../../../services/airport/runwayWind/runwayAnalysis';
import type { RunwayRecord } from '../../../types/airport';
import type { AirportWeather } from '../../../types/weather';
import { hasWind, isCalmWind, preferredRunways, runwayGroups, windComponents } from '../../../services/airport/runwayWind/runwayWind';
import { EmptyState, ToneBadge } from '../shared/AirportPanelBits';
import { CollapsibleSection } from '../shared/CollapsibleSection';
import { feetToMetres, RunwayPairCard } from '../shared/RunwayPairCard';

/** The RWY tab: runway pairs with their wind components, the preferred runways and the generated summary. */
export function RunwayTabPage({ runways, weather }: { runways: readonly RunwayRecord[]; weather: AirportWeather | null }) {
  const { t, language } = useTranslation();
  const analysis = useMemo(() => {
    const components = windComponents(runways, weather);
    return {
      components,
      windAvailable: hasWind(weather),
      calm: isCalmWind(weather),
      groups: runwayGroups(runways),
      preferred: preferredRunways(runways, weather),
      summary: generatedRunwaySummary(runways, weather, components, undefined, language),
    };
  }, [runways, weather, language]);

  if (runways.length === 0) return <EmptyState>{t('airports.runway.empty')}</EmptyState>;

  const pairs = Math.ceil(runways.length / 2);
  const longest = Math.max(0, ...runways.map((runway) => (typeof runway.runway_length === 'number' && Number.isFinite(runway.runway_length) ? runway.runway_length : 0)));
  const header =
    longest > 0
      ? t('airports.runway.summary', { pairs, runways: runways.length, length: feetToMetres(longest) ?? 0 })
      : t('airports.runway.summaryShort', { pairs, runways: runways.length });

  return (
    <div className="nv-rwy" data-nv-runway-tab>
      <h4 className="nv-apt-tab-title" data-nv-runway-summary>
        {header}
      </h4>

      {weather?.metar ? (
        <section className="nv-rwy-preferred" data-nv-preferred-runways>
          <span className="nv-rwy-preferred__label">{t('airports.runway.preferred')}</span>
          {analysis.preferred.length > 0 ? (
            analysis.preferred.map((id) => (
              <ToneBadge key={id} tone="success">
                {id}
              </ToneBadge>
            ))
          ) : (
            <span className="nv-rwy-preferred__none">{t('airports.runway.preferredNone')}</span>
          )}
          {analysis.calm && analysis.preferred.length > 0 ? (
            <span className="nv-rwy-preferred__none" data-nv-preferred-calm>
              {t('airports.runway.preferredCalm')}
            </span>
          ) : null}
        </section>
      ) : null}

      <section className="nv-rwy-explain" data-nv-runway-explanation>
        <h5 className="nv-rwy-explain__title">{t('airports.runway.explanation')}</h5>
        <p>{analysis.summary.runwaySummary}</p>
        {analysis.summary.windSummary ? <p>{analysis.summary.windSummary}</p> : null}
        {analysis.summary.recommendation ? <p className="nv-rwy-explain__recommendation">{analysis.summary.recommendation}</p> : null}
        <p className="nv-rwy-explain__note">{t('airports.runway.generatedNote')}</p>
      </section>

      {analysis.groups.map((group) => {
        const cards = [];
        for (let index = 0; index + 1 < group.items.length; index += 2) {
          const left = group.items[index];
          const right = group.items[index + 1];
          if (left && right) {
            cards.push(
              <RunwayPairCard
                key={index}
                left={left}
                right={right}
                title={group.title}
                components={analysis.components}
                windAvailable={analysis.windAvailable}
              />,
            );
          }
        }
        return (
          <CollapsibleSection key={group.key} title={group.title} dataKey={`runway-${group.key}`}>
            {cards}
          </CollapsibleSection>
        );
      })}
    </div>
  );
}
