import { useEffect, useId, type ReactNode } from 'react';
import { t } from '../adminTexts';

/** A modal dialog over the page; Escape and the backdrop close it. */
export function Dialog({ title, onClose, children, footer }: { title: string; onClose: () => void; children: ReactNode; footer: ReactNode }) {
  const titleId = useId();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div className="adm-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="adm-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="adm-dialog__head">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="adm-icon-button" aria-label={t('admin.common.close')} onClick={onClose}>
            <svg viewBox="0 0 24 24" aria-hidden="true">
              <path d="M6 6l12 12M18 6L6 18" />
            </svg>
          </button>
        </header>
        <div className="adm-dialog__body">{children}</div>
        <footer className="adm-dialog__foot">{footer}</footer>
      </div>
    </div>
  );
}
