import { useId, useState, type ReactNode } from 'react';
import { useTranslation } from '../../../i18n';

/** A titled section that folds away; open by default unless told otherwise. */
export function CollapsibleSection({
  title,
  count,
  actions,
  open: controlledOpen,
  onOpenChange,
  defaultOpen = true,
  children,
  dataKey,
}: {
  title: string;
  count?: number;
  actions?: ReactNode;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  defaultOpen?: boolean;
  children?: ReactNode;
  /** Names the section for tests and styles. */
  dataKey?: string;
}) {
  const { t } = useTranslation();
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = controlledOpen ?? ownOpen;
  const bodyId = useId();
  const toggle = () => {
    setOwnOpen(!open);
    onOpenChange?.(!open);
  };
  return (
    <section className="nv-apt-section" data-open={open ? 'true' : 'false'} data-nv-section={dataKey}>
      <div className="nv-apt-section__header">
        <button
          type="button"
          className="nv-apt-section__toggle"
          aria-expanded={open}
          aria-controls={bodyId}
          aria-label={t(open ? 'airports.common.collapse' : 'airports.common.expand', { title })}
          onClick={toggle}
        >
          <svg className="nv-apt-section__chevron" width="14" height="14" viewBox="0 0 24 24" aria-hidden="true">
            <path d="M9 6l6 6-6 6" fill="none" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
          <span className="nv-apt-section__title">{title}</span>
          {count !== undefined ? <span className="nv-apt-section__count">{count}</span> : null}
        </button>
        {actions ? <div className="nv-apt-section__actions">{actions}</div> : null}
      </div>
      {open ? (
        <div className="nv-apt-section__body" id={bodyId}>
          {children}
        </div>
      ) : null}
    </section>
  );
}
