import type { ReactNode } from 'react';

/** A collapsible settings section. */
export function SettingsSection({
  id,
  title,
  badge,
  open,
  onToggle,
  children,
}: {
  id: string;
  title: string;
  badge?: ReactNode;
  open: boolean;
  onToggle: () => void;
  children: ReactNode;
}) {
  const bodyId = `nv-settings-${id}`;
  return (
    <section className="nv-settings__section" data-nv-settings-section={id} data-open={open ? 'true' : 'false'}>
      <button type="button" className="nv-settings__section-header" aria-expanded={open} aria-controls={bodyId} onClick={onToggle}>
        <span className="nv-settings__section-title">{title}</span>
        {badge}
        <svg className="nv-settings__chevron" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
          <path d="M7 10 L12 15 L17 10" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      </button>
      {open ? (
        <div className="nv-settings__section-body" id={bodyId}>
          {children}
        </div>
      ) : null}
    </section>
  );
}

/** A row of exclusive choices; the chosen one is highlighted. */
export function ChoiceButtons<T extends string | number>({
  label,
  hint,
  value,
  choices,
  onChoose,
  testId,
}: {
  label: string;
  hint?: string;
  value: T;
  choices: readonly { value: T; label: ReactNode }[];
  onChoose: (value: T) => void;
  testId: string;
}) {
  return (
    <div className="nv-settings__field" role="group" aria-label={label} data-nv-setting={testId}>
      <span className="nv-settings__label">{label}</span>
      <div className="nv-settings__choices">
        {choices.map((choice) => (
          <button
            key={String(choice.value)}
            type="button"
            className="nv-settings__choice"
            aria-pressed={choice.value === value}
            data-selected={choice.value === value ? 'true' : 'false'}
            data-value={String(choice.value)}
            onClick={() => onChoose(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
      {hint ? <p className="nv-settings__hint">{hint}</p> : null}
    </div>
  );
}

/** An on/off switch with its label and description. */
export function SettingsSwitch({
  label,
  description,
  checked,
  onChange,
  testId,
}: {
  label: string;
  description?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  testId: string;
}) {
  return (
    <div className="nv-settings__switch-row" data-nv-setting={testId}>
      <div className="nv-settings__switch-text">
        <span className="nv-settings__label">{label}</span>
        {description ? <span className="nv-settings__hint">{description}</span> : null}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        className="nv-settings__switch"
        data-checked={checked ? 'true' : 'false'}
        onClick={() => onChange(!checked)}
      >
        <span className="nv-settings__switch-knob" />
      </button>
    </div>
  );
}
