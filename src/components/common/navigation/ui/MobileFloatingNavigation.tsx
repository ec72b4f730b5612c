import { getPrimaryPanelRegistration, PRIMARY_PANEL_REGISTRY } from '../../../../configs/ui/primaryPanelRegistry';
import { useTranslation } from '../../../../i18n';
import { EnrouteQuickLayerSwitches } from '../../../enroute/toolbar/EnrouteQuickLayerSwitches';
import { NavIcon } from './NavIcon';
import './navigation.css';

/** The enroute page: the root path, or any path naming it. */
function onEnroutePage(): boolean {
  const path = typeof window === 'undefined' ? '/' : window.location.pathname;
  return path === '/' || path.includes('/enroute');
}

/** The narrow-screen dock floating above the bottom edge. */
export function MobileFloatingNavigation({
  activeNavId,
  hidden,
  fullScreenOpen,
  onPick,
  onOpenPinboard,
  onCloseAll,
}: {
  activeNavId: string | null;
  /** Hidden while a sheet covers it, or while a full-screen sheet is scrolled down. */
  hidden: boolean;
  fullScreenOpen: boolean;
  onPick: (navId: string) => void;
  /** Opens the pinboard; null while it holds no chart (no button then). */
  onOpenPinboard: (() => void) | null;
  onCloseAll: () => void;
}) {
  const { t } = useTranslation();
  return (
    <nav
      className="nv-mobile-nav"
      data-hidden={hidden ? 'true' : 'false'}
      aria-label={t('nav.mainNavigation')}
      aria-hidden={hidden}
      inert={hidden}
      data-nv-mobile-nav
    >
      {fullScreenOpen ? null : (
        <div className="nv-mobile-nav__assist">
          <div className="nv-mobile-nav__assist-row">
          <button type="button" className="nv-mobile-nav__search" onClick={() => onPick('search')} data-nv-nav-item="search">
            <NavIcon path={getPrimaryPanelRegistration('search').icon} size={18} />
            <span>{t('nav.search')}</span>
          </button>
          {onOpenPinboard ? (
            <button
              type="button"
              className="nv-mobile-nav__pinboard"
              aria-label={t('nav.openPinboard')}
              title={t('pinboard.tooltip')}
              onClick={onOpenPinboard}
              data-nv-nav-item="pinboard"
            >
              <NavIcon name="pin" size={18} />
            </button>
          ) : null}
          </div>
          {onEnroutePage() ? <EnrouteQuickLayerSwitches /> : null}
        </div>
      )}
      <div className="nv-mobile-nav__row">
        <div className="nv-mobile-nav__items">
          {PRIMARY_PANEL_REGISTRY.filter((entry) => entry.showInMobileDock).map((entry) => (
            <button
              key={entry.navId}
              type="button"
              className="nv-mobile-nav__item"
              data-active={activeNavId === entry.navId ? 'true' : 'false'}
              aria-pressed={activeNavId === entry.navId}
              data-nv-nav-item={entry.navId}
              onClick={() => onPick(entry.navId)}
            >
              <NavIcon path={entry.icon} />
              <span className="nv-mobile-nav__label">{t(entry.shortLabelKey ?? entry.labelKey)}</span>
            </button>
          ))}
        </div>
        {fullScreenOpen ? (
          <button type="button" className="nv-mobile-nav__close" aria-label={t('nav.closePanels')} onClick={onCloseAll} data-nv-nav-close>
            <NavIcon name="close" />
          </button>
        ) : null}
      </div>
    </nav>
  );
}
