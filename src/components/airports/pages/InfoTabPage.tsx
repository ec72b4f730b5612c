import { useTranslation } from '../../../i18n';
import { locateAirportReferencePoint } from '../../../services/airport/airportMapService';
import { airportInfoGroups } from '../../../services/infoParse/airportInfoParse';
import type { AirportRecord } from '../../../types/airport';
import { CollapsibleSection } from '../shared/CollapsibleSection';

/** The Info tab: basic data, position and elevation, operating parameters. */
export function InfoTabPage({
  airport,
  openGroups,
  onGroupOpenChange,
}: {
  airport: AirportRecord;
  openGroups: Readonly<Record<string, boolean>>;
  onGroupOpenChange: (id: string, open: boolean) => void;
}) {
  const { t, language } = useTranslation();
  return (
    <div className="nv-apt-info" data-nv-info-tab>
      <h4 className="nv-apt-tab-title">{t('airports.info.overview')}</h4>
      {airportInfoGroups(airport, language).map((group) => (
        <CollapsibleSection
          key={group.id}
          title={t(group.titleKey)}
          open={openGroups[group.id] ?? true}
          onOpenChange={(open) => onGroupOpenChange(group.id, open)}
          dataKey={`info-${group.id}`}
        >
          <dl className="nv-apt-fields">
            {group.entries.map((entry) => (
              <div key={entry.key} className="nv-apt-fields__row" data-nv-field={entry.key}>
                <dt>{t(entry.labelKey)}</dt>
                <dd>{entry.value}</dd>
              </div>
            ))}
          </dl>
          {group.id === 'location' ? (
            <button type="button" className="nv-apt-button" onClick={() => locateAirportReferencePoint(airport)} data-nv-locate-airport>
              {t('airports.info.locateRefPoint')}
            </button>
          ) : null}
        </CollapsibleSection>
      ))}
    </div>
  );
}
