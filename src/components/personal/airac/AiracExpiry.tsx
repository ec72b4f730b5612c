import { useTranslation, type TFunction } from '../../../i18n';
import { airacExpiry, type AiracExpiry } from '../../../utils/airac/airacCurrency';
import type { AiracCycle } from '../../../utils/airac/airacTimeline';

/** "Expired 4,813 days ago · 172 cycles behind" in the reader's language. */
export function airacExpiryText(expiry: AiracExpiry, t: TFunction, language: string): string {
  const number = new Intl.NumberFormat(language);
  const days =
    expiry.daysExpired === 0
      ? t('settings.navdata.expiredToday')
      : expiry.daysExpired === 1
        ? t('settings.navdata.expiredOneDay')
        : t('settings.navdata.expiredDays', { days: number.format(expiry.daysExpired) });
  const cycles =
    expiry.cyclesBehind === 1 ? t('settings.navdata.oneCycleBehind') : t('settings.navdata.cyclesBehind', { cycles: number.format(expiry.cyclesBehind) });
  return `${days} · ${cycles}`;
}

/** The badge beside an expired cycle's name; nothing while the cycle is in force. */
export function AiracExpiredBadge({ cycle, now }: { cycle: AiracCycle; now: number }) {
  const { t } = useTranslation();
  if (!airacExpiry(cycle, now).expired) return null;
  return (
    <span className="nv-settings__badge nv-settings__badge--danger" data-nv-airac-expired>
      {t('settings.navdata.expiredBadge')}
    </span>
  );
}

/** How long ago the data's cycle expired, or nothing while it is in force. */
export function AiracExpiryLine({ cycle, now, notice = false }: { cycle: AiracCycle; now: number; notice?: boolean }) {
  const { t, language } = useTranslation();
  const expiry = airacExpiry(cycle, now);
  if (!expiry.expired) return null;
  return (
    <p className="nv-settings__expired" role={notice ? 'note' : undefined} data-nv-airac-expiry>
      {notice ? `${t('settings.navdata.expiredNotice', { cycle: cycle.airac_name })} ` : null}
      {airacExpiryText(expiry, t, language)}
    </p>
  );
}
