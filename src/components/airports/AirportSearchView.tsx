import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useIsTabletUp } from '../../hooks/useMediaQuery';
import { useAirportPanelData } from '../../hooks/airport/useAirportPanelData';
import { useTranslation } from '../../i18n';
import { airportResultsView, firstResultToOpen } from '../../services/airport/airportPanelData';
import { airportsPanelStore } from '../../store/airportsPanelStore';
import { useStore } from '../../store/createStore';
import type { AirportHistoryItem } from '../../types/airport';
import { isSearchableQuery } from '../../utils/airport/searchQueryRule';
import { AirportCard } from './shared/AirportCard';
import { EmptyState, InlineSpinner } from './shared/AirportPanelBits';
import { CollapsibleSection } from './shared/CollapsibleSection';

interface ContextMenuState {
  x: number;
  y: number;
  item: AirportHistoryItem;
}

/** The search page: the search field, the ranked results and the history kept on the server. */
export function AirportSearchView() {
  const { t } = useTranslation();
  const isTabletUp = useIsTabletUp();
  const { searchAirports, openAirport, deleteHistory } = useAirportPanelData();
  const query = useStore(airportsPanelStore, (state) => state.query);
  const settledQuery = useStore(airportsPanelStore, (state) => state.searchSettledQuery);
  const results = useStore(airportsPanelStore, (state) => state.searchResults);
  const resultsView = useStore(airportsPanelStore, airportResultsView);
  const history = useStore(airportsPanelStore, (state) => state.history);
  const loadingHistory = useStore(airportsPanelStore, (state) => state.loadingHistory);
  const selectedIds = useStore(airportsPanelStore, (state) => state.selectedHistoryIds);
  const [historyOpen, setHistoryOpen] = useState(true);
  const [managing, setManaging] = useState(false);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);

  const onChange = (text: string) => {
    airportsPanelStore.getState().setQuery(text);
    if (isSearchableQuery(text)) setHistoryOpen(false);
    searchAirports(text);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    const first = firstResultToOpen(airportsPanelStore.getState());
    if (first) openAirport(first);
  };

  const allSelected = history.length > 0 && history.every((item) => selectedIds.includes(item.historyId));
  const toggleSelected = (id: string) => {
    const next = selectedIds.includes(id) ? selectedIds.filter((value) => value !== id) : [...selectedIds, id];
    airportsPanelStore.getState().setSelectedHistoryIds(next);
  };
  const onHistoryContextMenu = (item: AirportHistoryItem) => (event: MouseEvent<HTMLButtonElement>) => {
    if (!isTabletUp || managing) return;
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, item });
  };

  const historyActions = managing ? (
    <>
      <button
        type="button"
        className="nv-apt-link"
        onClick={() => airportsPanelStore.getState().setSelectedHistoryIds(allSelected ? [] : history.map((item) => item.historyId))}
        data-nv-history-select-all
      >
        {t(allSelected ? 'airports.search.deselectAll' : 'airports.search.selectAll')}
      </button>
      <button type="button" className="nv-apt-link nv-apt-link--danger" onClick={() => deleteHistory(selectedIds)} data-nv-history-delete>
        {t('airports.search.delete')}
      </button>
      <button type="button" className="nv-apt-link" onClick={() => setManaging(false)} data-nv-history-manage>
        {t('airports.search.cancelManage')}
      </button>
    </>
  ) : (
    <button type="button" className="nv-apt-link" onClick={() => setManaging(true)} data-nv-history-manage>
      {t('airports.search.manage')}
    </button>
  );

  return (
    <div className="nv-apt-search" data-nv-airport-search data-nv-search-settled={settledQuery}>
      <div className="nv-apt-search__field">
        <svg width="16" height="16" viewBox="0 0 24 24" aria-hidden="true" className="nv-apt-search__icon">
          <circle cx="11" cy="11" r="7" fill="none" stroke="currentColor" strokeWidth="2" />
          <path d="M20 20l-3.5-3.5" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
        </svg>
        <input
          className="nv-apt-search__input"
          type="search"
          value={query}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={onKeyDown}
          placeholder={t('airports.search.placeholder')}
          aria-label={t('airports.search.label')}
          autoCapitalize="off"
          autoCorrect="off"
          autoComplete="off"
          spellCheck={false}
          enterKeyHint="search"
          data-nv-airport-search-input
        />
      </div>

      {resultsView !== 'hidden' ? (
        <div className="nv-apt-results" data-nv-airport-results={resultsView} aria-busy={resultsView === 'pending'}>
          {resultsView === 'pending' ? <InlineSpinner label={t('airports.search.searching')} /> : null}
          {resultsView === 'empty' ? (
            <EmptyState>{t('airports.search.noResults')}</EmptyState>
          ) : (
            // While the new text is on its way the previous cards stay, dimmed, so the list does not jump.
            <div className="nv-apt-results__list" data-stale={resultsView !== 'results' || undefined}>
              {results.map((airport, index) => (
                <AirportCard key={`${String(airport.id ?? '')}-${index}`} airport={airport} onClick={() => openAirport(airport)} dataKind="result" />
              ))}
            </div>
          )}
        </div>
      ) : null}

      <CollapsibleSection
        title={t('airports.search.history')}
        open={historyOpen}
        onOpenChange={setHistoryOpen}
        actions={history.length > 0 || managing ? historyActions : undefined}
        dataKey="history"
      >
        {loadingHistory && history.length === 0 ? (
          <InlineSpinner label={t('airports.search.historyLoading')} />
        ) : history.length === 0 ? (
          <EmptyState>{t('airports.search.historyEmpty')}</EmptyState>
        ) : (
          <div className="nv-apt-history" data-nv-airport-history>
            {history.map((item) => {
              const checked = selectedIds.includes(item.historyId);
              return (
                <AirportCard
                  key={item.historyId}
                  airport={item.airport}
                  dataKind="history"
                  selected={managing ? checked : undefined}
                  onClick={() => (managing ? toggleSelected(item.historyId) : openAirport(item.airport))}
                  onContextMenu={onHistoryContextMenu(item)}
                  leading={
                    managing ? (
                      <span className={checked ? 'nv-apt-check nv-apt-check--on' : 'nv-apt-check'} aria-hidden="true">
                        {checked ? '✓' : ''}
                      </span>
                    ) : undefined
                  }
                />
              );
            })}
          </div>
        )}
      </CollapsibleSection>

      {menu ? (
        <HistoryContextMenu
          menu={menu}
          onClose={closeMenu}
          onOpen={() => openAirport(menu.item.airport)}
          onDelete={() => deleteHistory([menu.item.historyId])}
        />
      ) : null}
    </div>
  );
}

/** The history card's menu at the pointer; any press outside it or Escape closes it. */
function HistoryContextMenu({ menu, onClose, onOpen, onDelete }: { menu: ContextMenuState; onClose: () => void; onOpen: () => void; onDelete: () => void }) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPointer = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('keydown', onKey);
    ref.current?.querySelector('button')?.focus();
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [onClose]);
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  // On the page itself: the side panel's transform would move a fixed menu away from the pointer.
  return createPortal(
    <div ref={ref} className="nv-apt-menu" role="menu" style={{ left: menu.x, top: menu.y }} data-nv-history-menu>
      <button type="button" role="menuitem" className="nv-apt-menu__item" onClick={choose(onOpen)}>
        {t('airports.search.viewDetail')}
      </button>
      <button type="button" role="menuitem" className="nv-apt-menu__item nv-apt-menu__item--danger" onClick={choose(onDelete)}>
        {t('airports.search.deleteRecord')}
      </button>
    </div>,
    document.body,
  );
}
