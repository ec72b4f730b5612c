import { useId, useMemo, useState, type WheelEvent } from 'react';
import { useAirportWeather } from '../../hooks/airport/useAirportWeather';
import { useTranslation } from '../../i18n';
import { detailCacheKey } from '../../services/airport/airportPanelData';
import { AIRPORT_DETAIL_TABS, airportsPanelStore, type AirportDetailTab } from '../../store/airportsPanelStore';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { useStore } from '../../store/createStore';
import type { AirportRecord } from '../../types/airport';
import { ChartsTabPage } from './pages/ChartsTabPage';
import { ComingSoonTab } from './pages/ComingSoonTab';
import { FrequencyTabPage } from './pages/FrequencyTabPage';
import { InfoTabPage } from './pages/InfoTabPage';
import { RunwayTabPage } from './pages/RunwayTabPage';
import { WeatherTabPage } from './pages/WeatherTabPage';
import { ProcedureTabPage } from './procedure/ProcedureTabPage';
import { ToneBadge, InlineSpinner } from './shared/AirportPanelBits';
import { DetailTabBar } from './shared/DetailTabBar';

/** The detail page of the selected airport: header, tab bar and the active tab. */
export function AirportDetailView({ airport }: { airport: AirportRecord }) {
  const { t } = useTranslation();
  const panelId = useId();
  const activeTab = useStore(airportsPanelStore, (state) => state.activeTab);
  const key = detailCacheKey(airport);
  const entry = useStore(airportsPanelStore, (state) => state.detailCache[key]);
  const { snapshot, weather } = useAirportWeather(key);
  const [openInfoGroups, setOpenInfoGroups] = useState<Record<string, boolean>>({});
  // The charts tab is kept, hidden, once shown for this airport, so that its category, filter
  // and list are still there when the pilot comes back to it.
  const [chartsKeptFor, setChartsKeptFor] = useState<string | null>(null);
  if (activeTab === 'charts' && chartsKeptFor !== key) setChartsKeptFor(key);

  const tabs = useMemo(
    () =>
      AIRPORT_DETAIL_TABS.filter((tab) => tab !== 'atis' || tab === activeTab).map((tab) => ({ id: tab, label: t(`airports.tabs.${tab}`) })),
    [activeTab, t],
  );
  const ifr = airport.ifr_capability === 'Y';
  const elevation = typeof airport.elevation === 'number' && Number.isFinite(airport.elevation) ? airport.elevation : '--';
  const select = (tab: AirportDetailTab) => {
    // The procedures are drawn on the map, which the chart viewer would cover.
    if (tab === 'procedure') chartViewerOverlayStore.getState().close();
    airportsPanelStore.getState().setActiveTab(tab);
  };

  return (
    <div className="nv-apt-detail" data-nv-airport-detail={key}>
      <header className="nv-apt-detail__header">
        <div className="nv-apt-detail__title-row">
          <h3 className="nv-apt-detail__icao">{key || '—'}</h3>
          <ToneBadge tone={ifr ? 'success' : 'neutral'}>{ifr ? 'IFR' : 'VFR'}</ToneBadge>
        </div>
        <p className="nv-apt-detail__name">{airport.airport_name ?? ''}</p>
        <p className="nv-apt-detail__meta">{t('airports.common.elevation', { value: elevation })}</p>
      </header>
      <DetailTabBar tabs={tabs} active={activeTab} onSelect={select} label={t('airports.tabs.label')} panelId={panelId} />
      <div
        className="nv-apt-detail__content"
        id={panelId}
        role="tabpanel"
        aria-labelledby={`${panelId}-tab-${activeTab}`}
        onWheel={(event: WheelEvent) => event.stopPropagation()}
        data-nv-tab-content={activeTab}
      >
        {activeTab === 'info' ? (
          <InfoTabPage
            airport={airport}
            openGroups={openInfoGroups}
            onGroupOpenChange={(id, open) => setOpenInfoGroups((groups) => ({ ...groups, [id]: open }))}
          />
        ) : null}
        {activeTab === 'runway' ? (
          entry?.sectionLoading.runway ? (
            <InlineSpinner label={t('airports.common.detailLoading')} />
          ) : (
            <RunwayTabPage runways={entry?.runways ?? []} weather={weather} />
          )
        ) : null}
        {activeTab === 'weather' ? <WeatherTabPage icao={key} weather={weather} snapshot={snapshot} /> : null}
        {activeTab === 'frequency' ? (
          entry?.sectionLoading.frequency ? (
            <InlineSpinner label={t('airports.common.detailLoading')} />
          ) : (
            <FrequencyTabPage frequencies={entry?.frequencies ?? []} />
          )
        ) : null}
        {activeTab === 'procedure' ? <ProcedureTabPage icao={key} /> : null}
        {chartsKeptFor === key ? (
          <div className="nv-apt-detail__kept" hidden={activeTab !== 'charts'} data-nv-charts-kept>
            <ChartsTabPage key={key} icao={key} />
          </div>
        ) : null}
        {activeTab === 'atis' || activeTab === 'report' ? <ComingSoonTab tab={activeTab} /> : null}
      </div>
    </div>
  );
}
