import { useAiracCycleLoad } from '../../hooks/navdata/useAiracCycleLoad';
import { useTranslation } from '../../i18n';
import { airacCacheStore } from '../../store/airacCacheStore';
import { useStore } from '../../store/createStore';
import type { AiracMarkerMode } from '../../utils/airac/airacTimeline';
import { AiracExpiryLine } from './airac/AiracExpiry';
import { AiracTimelineRuler } from './airac/AiracTimelineRuler';
import { SettingsDialog } from './SettingsDialog';

const ROWS: readonly { key: string; labelKey: string; mode: AiracMarkerMode }[] = [
  { key: 'enroute', labelKey: 'settings.airac.rows.enroute', mode: 'database' },
  { key: 'airport', labelKey: 'settings.airac.rows.airport', mode: 'calendar' },
  { key: 'amm', labelKey: 'settings.airac.rows.amm', mode: 'database' },
];
const SNAP_POINTS = [0.55, 0.82, 1.0];

/** The AIRAC details: a notice when the data's cycle has expired, then one timeline per part of the navigation data. */
export function AiracDetails({ open, onClose, now }: { open: boolean; onClose: () => void; now?: number }) {
  const { t } = useTranslation();
  const airacs = useStore(airacCacheStore, (state) => state.airacs);
  const database = useStore(airacCacheStore, (state) => state.current);
  const loading = useStore(airacCacheStore, (state) => state.loading);
  const error = useStore(airacCacheStore, (state) => state.error);

  useAiracCycleLoad(open);

  let body;
  if (loading) body = <p className="nv-settings__muted">{t('common.loadingEllipsis')}</p>;
  else if (error) body = <p className="nv-settings__error" role="alert">{error}</p>;
  else {
    body = (
      <>
        {database ? <AiracExpiryLine cycle={database} now={now ?? Date.now()} notice /> : null}
        {ROWS.map((row) => (
          <section key={row.key} className="nv-airac-row" data-nv-airac-row={row.key}>
            <h3 className="nv-airac-row__label">{t(row.labelKey)}</h3>
            <AiracTimelineRuler cycles={airacs} mode={row.mode} now={now} />
          </section>
        ))}
      </>
    );
  }

  return (
    <SettingsDialog
      sheetId="airacDetailsPanel"
      open={open}
      onClose={onClose}
      title={t('settings.airac.detailsTitle')}
      subtitle={t('settings.airac.detailsSubtitle')}
      closeLabel={t('settings.airac.closeDetails')}
      snapPoints={SNAP_POINTS}
    >
      {body}
    </SettingsDialog>
  );
}
