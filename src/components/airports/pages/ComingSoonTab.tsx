import { useTranslation } from '../../../i18n';
import type { AirportDetailTab } from '../../../store/airportsPanelStore';

/** The place of a tab whose content comes with a later version. */
export function ComingSoonTab({ tab }: { tab: AirportDetailTab }) {
  const { t } = useTranslation();
  return (
    <div className="nv-apt-coming" data-nv-coming={tab}>
      <p className="nv-apt-coming__title">{t('airports.coming.title')}</p>
      <p className="nv-apt-coming__body">{t('airports.coming.body', { tab: t(`airports.tabs.${tab}`) })}</p>
    </div>
  );
}
