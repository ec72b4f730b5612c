import { useEffect, useState, type ReactNode } from 'react';
import { APP_PRODUCT_NAME, APP_RELEASES, APP_VERSION } from '../../configs/app/appVersionConfig';
import { useIsTabletUp } from '../../hooks/useMediaQuery';
import { useTranslation } from '../../i18n';
import { APP_LOCALES, type AppLocale } from '../../i18n/localeTypes';
import { signOut } from '../../services/api/auth/sessionLogout';
import {
  TRAFFIC_REFRESH_INTERVALS_MS,
  type LiquidGlassStrength,
  type TrafficIconTheme,
} from '../../services/map/enrouteMapPreferences';
import {
  applySimbriefUserIdInput,
  consumeSimbriefPrompt,
  isInvalidSimbriefUserId,
  readSimbriefUserId,
} from '../../services/settings/simbriefSettings';
import { airacCacheStore } from '../../store/airacCacheStore';
import { appLocaleStore } from '../../store/appLocaleStore';
import { appThemeStore, type AppThemePreference } from '../../store/appThemeStore';
import { atcStore } from '../../store/atcStore';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { procedureGroupingStore, type ProcedureGroupMode } from '../../store/procedureGroupingStore';
import { RADAR_OPACITY_BY_LEVEL, radarOpacityLevel, weatherRadarStore, type RadarOpacityLevel } from '../../store/weatherRadarStore';
import { resolveCurrentRelease } from '../../utils/app/currentRelease';
import { formatLongDate } from '../../utils/i18n/formatLongDate';
import { usePwaInstall } from '../pwa/PwaInstallProvider';
import { AiracDetails } from './AiracDetails';
import { ReleaseHistory, ReleaseTag, useReleaseHighlights } from './ReleaseHistory';
import { SettingsSection, SettingsSwitch, ChoiceButtons } from './settings/SettingsControls';
import './SettingsView.css';

type SectionId = 'account' | 'theme' | 'airport' | 'liquidGlass' | 'weatherRadar' | 'pwaInstall' | 'navdata' | 'version';

const INITIALLY_OPEN: ReadonlySet<SectionId> = new Set(['account', 'theme']);
const LANGUAGE_KEYS: Record<AppLocale, string> = { 'zh-CN': 'settings.language.zhCN', 'en-US': 'settings.language.enUS', 'ja-JP': 'settings.language.jaJP' };
const TRAFFIC_ICON_PREVIEWS: Record<TrafficIconTheme, { own: string; other: string }> = {
  classic: { own: '#f59e0b', other: '#f8fafc' },
  simulation: { own: '#22d3ee', other: '#ffffff' },
};

function SimbriefField() {
  const { t } = useTranslation();
  const [value, setValue] = useState(readSimbriefUserId);
  const [touched, setTouched] = useState(false);
  const [prompted] = useState(consumeSimbriefPrompt);
  const invalid = touched && isInvalidSimbriefUserId(value);
  const edit = (text: string) => {
    setValue(text);
    setTouched(true);
    applySimbriefUserIdInput(text);
  };
  return (
    <div className="nv-settings__field">
      {prompted ? <p className="nv-settings__prompt">{t('settings.account.simbriefPrompt')}</p> : null}
      <label className="nv-settings__label" htmlFor="nv-simbrief-id">
        {t('settings.account.simbriefLabel')}
      </label>
      <input
        id="nv-simbrief-id"
        name="simbriefUserId"
        className="nv-settings__input"
        data-invalid={invalid ? 'true' : 'false'}
        aria-invalid={invalid}
        inputMode="numeric"
        autoComplete="off"
        placeholder={t('settings.account.simbriefPlaceholder')}
        value={value}
        onChange={(event) => edit(event.target.value)}
        onBlur={(event) => applySimbriefUserIdInput(event.target.value)}
      />
      <p className={invalid ? 'nv-settings__error' : 'nv-settings__hint'} data-nv-simbrief-hint>
        {invalid ? t('settings.account.simbriefInvalid') : t('settings.account.simbriefEmptyHint')}
      </p>
    </div>
  );
}

function TrafficIconPreview({ theme }: { theme: TrafficIconTheme }) {
  const colours = TRAFFIC_ICON_PREVIEWS[theme];
  const shape =
    theme === 'classic'
      ? 'M12 2.5 C13 2.5 13.5 4 13.5 6 V9 L21 13.5 V15.5 L13.5 13.5 V18 L16 20 V21.5 L12 20.5 L8 21.5 V20 L10.5 18 V13.5 L3 15.5 V13.5 L10.5 9 V6 C10.5 4 11 2.5 12 2.5 Z'
      : 'M12 2 L20 21 L12 16.5 L4 21 Z';
  return (
    <span className="nv-settings__icons" aria-hidden="true">
      <svg viewBox="0 0 24 24" width="20" height="20">
        <path d={shape} fill={colours.own} stroke="#1f2937" strokeWidth="1.3" strokeLinejoin="round" />
      </svg>
      <svg viewBox="0 0 24 24" width="16" height="16">
        <path d={shape} fill={colours.other} stroke="#1f2937" strokeWidth="1.3" strokeLinejoin="round" />
      </svg>
    </span>
  );
}

function NavdataSection() {
  const { t, language } = useTranslation();
  const loading = useStore(airacCacheStore, (state) => state.loading);
  const error = useStore(airacCacheStore, (state) => state.error);
  const current = useStore(airacCacheStore, (state) => state.current);
  const sectorVersion = useStore(atcStore, (state) => state.navdataVersion);
  const [detailsOpen, setDetailsOpen] = useState(false);

  let local: ReactNode;
  if (loading) local = <p className="nv-settings__muted">{t('settings.airac.loading')}</p>;
  else if (error) local = <p className="nv-settings__error" role="alert">{error}</p>;
  else if (current) {
    local = (
      <div className="nv-settings__row">
        <div>
          <strong data-nv-airac-current>AIRAC {current.airac_name}</strong>
          <p className="nv-settings__muted">
            {formatLongDate(current.effective_date, language)} – {formatLongDate(current.expiry_date, language)}
          </p>
        </div>
        <button type="button" className="nv-settings__link-button" onClick={() => setDetailsOpen(true)} data-nv-airac-details>
          {t('common.details')}
        </button>
      </div>
    );
  } else local = <p className="nv-settings__muted">{t('common.noData')}</p>;

  return (
    <>
      <h4 className="nv-settings__subheading">{t('settings.navdata.localNavdb')}</h4>
      {local}
      <h4 className="nv-settings__subheading">{t('settings.navdata.sectorData')}</h4>
      {sectorVersion ? (
        <dl className="nv-settings__facts">
          <dt>{t('settings.navdata.versionId')}</dt>
          <dd>{sectorVersion.version_id}</dd>
          <dt>{t('settings.navdata.updateDate')}</dt>
          <dd>{formatLongDate(sectorVersion.update_date, language)}</dd>
        </dl>
      ) : (
        <p className="nv-settings__muted">{t('common.noData')}</p>
      )}
      <AiracDetails open={detailsOpen} onClose={() => setDetailsOpen(false)} />
    </>
  );
}

function VersionSection() {
  const { t, language } = useTranslation();
  const { release, displayVersion } = resolveCurrentRelease(APP_VERSION, APP_RELEASES);
  const highlights = useReleaseHighlights(release.version);
  const [historyOpen, setHistoryOpen] = useState(false);
  return (
    <>
      <div className="nv-settings__row">
        <div>
          <strong>{APP_PRODUCT_NAME}</strong> <ReleaseTag tag={release.tag} />
          <p className="nv-settings__muted" data-nv-app-version>
            v{displayVersion}
            {release.date ? ` · ${formatLongDate(release.date, language)}` : ''}
          </p>
        </div>
        <button type="button" className="nv-settings__link-button" onClick={() => setHistoryOpen(true)} data-nv-release-history>
          {t('common.more')}
        </button>
      </div>
      <h4 className="nv-settings__subheading">{t('settings.version.releaseNotes')}</h4>
      {highlights.length > 0 ? (
        <ul className="nv-settings__notes">
          {highlights.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      ) : (
        <p className="nv-settings__muted">{t('settings.version.noNotes')}</p>
      )}
      <ReleaseHistory open={historyOpen} onClose={() => setHistoryOpen(false)} />
    </>
  );
}

/** The settings of the personal panel, in collapsible sections. */
export function SettingsView() {
  const { t } = useTranslation();
  const isTabletUp = useIsTabletUp();
  const { showInstallButton, openInstallFlow } = usePwaInstall();
  const [open, setOpen] = useState<ReadonlySet<SectionId>>(INITIALLY_OPEN);
  const locale = useStore(appLocaleStore, (state) => state.locale);
  const themePreference = useStore(appThemeStore, (state) => state.preference);
  const map = useStore(enrouteMapStore, (state) => state);
  const groupMode = useStore(procedureGroupingStore, (state) => state.groupMode);
  const radarLevel = useStore(weatherRadarStore, (state) => radarOpacityLevel(state.radarOpacity));

  const toggle = (id: SectionId) =>
    setOpen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const navdataOpen = open.has('navdata');
  useEffect(() => {
    if (navdataOpen) void airacCacheStore.getState().fetchAiracs();
  }, [navdataOpen]);

  const section = (id: SectionId, titleKey: string, children: ReactNode, badge?: ReactNode) => (
    <SettingsSection id={id} title={t(titleKey)} badge={badge} open={open.has(id)} onToggle={() => toggle(id)}>
      {children}
    </SettingsSection>
  );

  return (
    <div className="nv-settings" data-nv-settings-view>
      {section('account', 'settings.sections.account', <SimbriefField />)}
      {section(
        'theme',
        'settings.sections.theme',
        <>
          <ChoiceButtons<AppLocale>
            label={t('settings.language.title')}
            value={locale}
            choices={APP_LOCALES.map((value) => ({ value, label: t(LANGUAGE_KEYS[value]) }))}
            onChoose={(value) => appLocaleStore.getState().setLocale(value)}
            testId="language"
          />
          <ChoiceButtons<AppThemePreference>
            label={t('settings.theme.title')}
            value={themePreference}
            choices={[
              { value: 'light', label: t('common.day') },
              { value: 'dark', label: t('common.night') },
              { value: 'system', label: t('settings.theme.followSystem') },
            ]}
            onChoose={(value) => appThemeStore.getState().setTheme(value)}
            testId="theme"
          />
          <ChoiceButtons<TrafficIconTheme>
            label={t('settings.theme.trafficIcons')}
            value={map.trafficIconTheme}
            choices={(['classic', 'simulation'] as const).map((value) => ({
              value,
              label: (
                <>
                  <TrafficIconPreview theme={value} />
                  {t(value === 'classic' ? 'common.classic' : 'common.simulation')}
                </>
              ),
            }))}
            onChoose={(value) => map.setTrafficIconTheme(value)}
            testId="traffic-icons"
          />
          <ChoiceButtons<number>
            label={t('settings.theme.refreshInterval')}
            value={map.trafficRefreshInterval}
            choices={TRAFFIC_REFRESH_INTERVALS_MS.map((value) => ({ value, label: `${value / 1000}s` }))}
            onChoose={(value) => map.setTrafficRefreshInterval(value)}
            testId="refresh-interval"
          />
          <SettingsSwitch
            label={t('settings.theme.ownshipHalo')}
            description={t('settings.theme.ownshipHaloDesc')}
            checked={map.ownshipHaloEnabled}
            onChange={map.setOwnshipHaloEnabled}
            testId="ownship-halo"
          />
          <SettingsSwitch
            label={t('settings.theme.chartTraffic')}
            description={t('settings.theme.chartTrafficDesc')}
            checked={map.showChartTraffic}
            onChange={map.setShowChartTraffic}
            testId="chart-traffic"
          />
          <SettingsSwitch
            label={t('settings.theme.trafficLabel')}
            description={t('settings.theme.trafficLabelDesc')}
            checked={map.showTrafficLabel}
            onChange={map.setShowTrafficLabel}
            testId="traffic-label"
          />
        </>,
      )}
      {section(
        'airport',
        'settings.sections.airport',
        <ChoiceButtons<ProcedureGroupMode>
          label={t('settings.airport.procedureGrouping')}
          hint={t('settings.airport.procedureGroupingHint')}
          value={groupMode}
          choices={[
            { value: 'fix', label: t('airports.procedure.groupByFix') },
            { value: 'procedure', label: t('airports.procedure.groupByProcedure') },
          ]}
          onChoose={(value) => procedureGroupingStore.getState().setGroupMode(value)}
          testId="procedure-grouping"
        />,
      )}
      {section(
        'liquidGlass',
        'settings.sections.liquidGlass',
        <>
          <SettingsSwitch
            label={t('settings.liquidGlass.enable')}
            description={t('settings.liquidGlass.enableDesc')}
            checked={map.liquidGlassEnabled}
            onChange={map.setLiquidGlassEnabled}
            testId="liquid-glass"
          />
          {map.liquidGlassEnabled ? (
            <ChoiceButtons<LiquidGlassStrength>
              label={t('settings.liquidGlass.strength')}
              value={map.liquidGlassStrength}
              choices={[
                { value: 'weak', label: t('common.weak') },
                { value: 'medium', label: t('common.medium') },
                { value: 'strong', label: t('common.strong') },
              ]}
              onChoose={(value) => map.setLiquidGlassStrength(value)}
              testId="glass-strength"
            />
          ) : null}
        </>,
        <span className="nv-settings__badge">{t('common.experimental')}</span>,
      )}
      {section(
        'weatherRadar',
        'settings.sections.weatherRadar',
        <ChoiceButtons<RadarOpacityLevel>
          label={t('settings.weatherRadar.opacity')}
          value={radarLevel}
          choices={[
            { value: 'low', label: t('common.weak') },
            { value: 'medium', label: t('common.medium') },
            { value: 'high', label: t('common.strong') },
          ]}
          onChoose={(value) => weatherRadarStore.getState().setRadarOpacity(RADAR_OPACITY_BY_LEVEL[value])}
          testId="radar-opacity"
        />,
      )}
      {!isTabletUp && showInstallButton
        ? section(
            'pwaInstall',
            'settings.sections.pwaInstall',
            <div className="nv-settings__row">
              <p className="nv-settings__muted">{t('settings.pwaInstall.hint')}</p>
              <button type="button" className="nv-settings__link-button" onClick={openInstallFlow}>
                {t('settings.pwaInstall.action')}
              </button>
            </div>,
          )
        : null}
      {section('navdata', 'settings.sections.navdata', <NavdataSection />)}
      {section('version', 'settings.sections.version', <VersionSection />)}

      <button type="button" className="nv-settings__sign-out" onClick={signOut} data-nv-sign-out>
        {t('settings.logout')}
      </button>
      <footer className="nv-settings__attribution">
        <h4 className="nv-settings__subheading">{t('settings.attribution.title')}</h4>
        <a href="https://maplibre.org/" target="_blank" rel="noreferrer">
          {t('settings.attribution.map')}
        </a>
        <a href="https://www.openstreetmap.org/copyright" target="_blank" rel="noreferrer">
          {t('settings.attribution.terrain')}
        </a>
        <span className="nv-settings__attribution-pair">
          <a href="https://www.rainviewer.com/" target="_blank" rel="noreferrer">
            {t('settings.attribution.weather')}
          </a>
          <a href="https://aviationweather.gov/" target="_blank" rel="noreferrer">
            NOAA
          </a>
        </span>
        <a href="/developer.html" target="_blank" rel="noreferrer">
          {t('settings.attribution.aviationData')}
        </a>
      </footer>
    </div>
  );
}
