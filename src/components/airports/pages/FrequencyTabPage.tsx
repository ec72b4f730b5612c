import { useTranslation } from '../../../i18n';
import { frequencyGroups } from '../../../services/infoParse/frequencyParse';
import type { FrequencyRecord } from '../../../types/airport';
import { EmptyState } from '../shared/AirportPanelBits';
import { CollapsibleSection } from '../shared/CollapsibleSection';

/** The Freq tab: frequencies grouped by service. */
export function FrequencyTabPage({ frequencies }: { frequencies: readonly FrequencyRecord[] }) {
  const { t } = useTranslation();
  const groups = frequencyGroups(frequencies, (key) => t(key));
  if (groups.length === 0) return <EmptyState>{t('airports.frequency.empty')}</EmptyState>;
  return (
    <div className="nv-apt-frequencies" data-nv-frequency-tab>
      {groups.map((group) => (
        <CollapsibleSection key={group.code} title={group.title} count={group.rows.length} dataKey={`frequency-${group.code}`}>
          <ul className="nv-apt-freq-list">
            {group.rows.map((row, index) => (
              <li key={`${String(row.record.pk_id ?? '')}-${index}`} className="nv-apt-freq-row" data-nv-frequency-row={group.code}>
                <span className="nv-apt-freq-row__name">{row.name}</span>
                <span className="nv-apt-freq-row__value">{row.frequency}</span>
                {row.voice ? <span className="nv-apt-freq-row__voice">{t('airports.frequency.voice')}</span> : null}
              </li>
            ))}
          </ul>
        </CollapsibleSection>
      ))}
    </div>
  );
}
