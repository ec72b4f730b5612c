import type { ReactNode } from 'react';
import { useTranslation } from '../../../i18n';

/** A panel's header: left slot, centred title, right slot; narrow screens add the full-screen toggle. */
export function PrimaryPanelHeader({
  title,
  leftSlot,
  rightSlot,
  narrow,
  fullScreen = false,
  onToggleFullScreen,
}: {
  title: string;
  leftSlot?: ReactNode;
  rightSlot?: ReactNode;
  narrow: boolean;
  fullScreen?: boolean;
  onToggleFullScreen?: () => void;
}) {
  const { t } = useTranslation();
  const glass = narrow ? ' nv-panel-header__slot--glass' : '';
  return (
    <header className={narrow ? 'nv-panel-header nv-panel-header--narrow' : 'nv-panel-header'}>
      <div className={`nv-panel-header__slot nv-panel-header__slot--left${leftSlot ? glass : ''}`}>{leftSlot}</div>
      <h2 className="nv-panel-header__title">{title}</h2>
      <div className={`nv-panel-header__slot nv-panel-header__slot--right${rightSlot || narrow ? glass : ''}`}>
        {rightSlot}
        {narrow && onToggleFullScreen ? (
          <button
            type="button"
            className="nv-panel-header__button"
            onClick={onToggleFullScreen}
            aria-label={fullScreen ? t('common.panelHeight') : t('common.fullscreen')}
            title={fullScreen ? t('common.panelHeight') : t('common.fullscreen')}
            data-nv-fullscreen-toggle
          >
            <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" aria-hidden="true">
              <path d={fullScreen ? 'M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5' : 'M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5'} />
            </svg>
          </button>
        ) : null}
      </div>
    </header>
  );
}
