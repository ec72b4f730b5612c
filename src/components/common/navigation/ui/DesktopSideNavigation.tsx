import type { ReactNode } from 'react';
import { PRIMARY_PANEL_REGISTRY } from '../../../../configs/ui/primaryPanelRegistry';
import { useTranslation } from '../../../../i18n';
import { appThemeStore } from '../../../../store/appThemeStore';
import { useStore } from '../../../../store/createStore';
import { usePwaInstall } from '../../../pwa/PwaInstallProvider';
import { NavIcon } from './NavIcon';
import { useDelayedTooltip } from './useDelayedTooltip';
import './navigation.css';

function NavButton({
  id,
  label,
  tooltip,
  active = false,
  onClick,
  children,
  tooltips,
}: {
  id: string;
  label: string;
  tooltip: string;
  active?: boolean;
  onClick: () => void;
  children: ReactNode;
  tooltips: ReturnType<typeof useDelayedTooltip>;
}) {
  return (
    <div className="nv-desktop-nav__item" onMouseEnter={() => tooltips.show(id)} onMouseLeave={tooltips.hide}>
      <button
        type="button"
        className="nv-desktop-nav__button"
        aria-label={label}
        aria-pressed={active}
        data-active={active ? 'true' : 'false'}
        data-nv-nav-item={id}
        onClick={onClick}
        onFocus={() => tooltips.show(id)}
        onBlur={tooltips.hide}
      >
        {children}
      </button>
      {tooltips.shown === id ? (
        <span className="nv-desktop-nav__tooltip" role="tooltip">
          {tooltip}
        </span>
      ) : null}
    </div>
  );
}

/** The wide-screen navigation bar along the left edge. */
export function DesktopSideNavigation({
  activeNavId,
  onPick,
  onOpenPinboard,
}: {
  activeNavId: string | null;
  onPick: (navId: string) => void;
  /** Opens the pinboard; null while it holds no chart (no button then). */
  onOpenPinboard: (() => void) | null;
}) {
  const { t } = useTranslation();
  const tooltips = useDelayedTooltip();
  const theme = useStore(appThemeStore, (state) => state.theme);
  const { showInstallButton, openInstallFlow } = usePwaInstall();
  const themeLabel = theme === 'light' ? t('nav.switchDark') : t('nav.switchLight');

  return (
    <nav className="nv-desktop-nav" aria-label={t('nav.mainNavigation')} data-nv-desktop-nav>
      {PRIMARY_PANEL_REGISTRY.filter((entry) => entry.showInDesktopNav).map((entry) => (
        <NavButton
          key={entry.navId}
          id={entry.navId}
          label={t(entry.labelKey)}
          tooltip={t(entry.labelKey)}
          active={activeNavId === entry.navId}
          onClick={() => onPick(entry.navId)}
          tooltips={tooltips}
        >
          <NavIcon path={entry.icon} />
        </NavButton>
      ))}
      {onOpenPinboard ? (
        <>
          <div className="nv-desktop-nav__separator" role="separator" />
          <NavButton id="pinboard" label={t('nav.openPinboard')} tooltip={t('pinboard.tooltip')} onClick={onOpenPinboard} tooltips={tooltips}>
            <NavIcon name="pin" />
          </NavButton>
        </>
      ) : null}
      <div className="nv-desktop-nav__spacer" />
      {showInstallButton ? (
        // The install tooltip reads the same in every language.
        <NavButton id="install" label={t('nav.installApp')} tooltip="安装应用" onClick={openInstallFlow} tooltips={tooltips}>
          <NavIcon name="install" />
        </NavButton>
      ) : null}
      <NavButton
        id="theme"
        label={themeLabel}
        tooltip={themeLabel}
        onClick={() => appThemeStore.getState().toggleTheme()}
        tooltips={tooltips}
      >
        <NavIcon name={theme === 'light' ? 'moon' : 'sun'} />
      </NavButton>
    </nav>
  );
}
