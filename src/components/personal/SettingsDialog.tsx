import { useEffect, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useIsTabletUp } from '../../hooks/useMediaQuery';
import { FloatingPanel } from '../common/mobile/FloatingPanel/FloatingPanel';

/** The personal panel's sheet id on narrow screens: the parent of its child sheets. */
export const PERSONAL_MOBILE_PANEL_ID = 'personalMobilePanel';

/**
 * Details of a setting: a modal dialog with a backdrop on wide screens, a child bottom sheet of
 * the personal panel on narrow ones.
 */
export function SettingsDialog({
  sheetId,
  open,
  onClose,
  title,
  subtitle,
  closeLabel,
  snapPoints,
  children,
}: {
  sheetId: string;
  open: boolean;
  onClose: () => void;
  title: string;
  subtitle: string;
  closeLabel: string;
  snapPoints?: readonly number[];
  children: ReactNode;
}) {
  const isTabletUp = useIsTabletUp();

  useEffect(() => {
    if (!open || !isTabletUp) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, isTabletUp, onClose]);

  const header = (
    <header className="nv-settings-dialog__header">
      <div>
        <h2 className="nv-settings-dialog__title">{title}</h2>
        <p className="nv-settings-dialog__subtitle">{subtitle}</p>
      </div>
      {isTabletUp ? (
        <button type="button" className="nv-settings-dialog__close" aria-label={closeLabel} onClick={onClose}>
          ×
        </button>
      ) : null}
    </header>
  );

  if (!isTabletUp) {
    return (
      <FloatingPanel
        id={sheetId}
        open={open}
        onClose={onClose}
        mode="child"
        parentId={PERSONAL_MOBILE_PANEL_ID}
        snapPoints={snapPoints}
        initialSnap="70"
        label={title}
        header={header}
      >
        <div className="nv-settings-dialog__body">{children}</div>
      </FloatingPanel>
    );
  }
  if (!open) return null;
  return createPortal(
    <div className="nv-settings-dialog__backdrop" onClick={onClose} data-nv-settings-dialog={sheetId}>
      <div className="nv-settings-dialog" role="dialog" aria-modal="true" aria-label={title} onClick={(event) => event.stopPropagation()}>
        {header}
        <div className="nv-settings-dialog__body">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
