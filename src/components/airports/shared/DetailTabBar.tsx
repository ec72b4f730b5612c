import { useRef, type KeyboardEvent } from 'react';

/** One tab of a tab bar. */
export interface DetailTab<T extends string> {
  id: T;
  label: string;
}

/**
 * A tab list: only the active tab is in the focus order; arrows move with wrap-around, Home and
 * End jump to the ends. `panelId` names the element the tabs control.
 */
export function DetailTabBar<T extends string>({
  tabs,
  active,
  onSelect,
  label,
  panelId,
}: {
  tabs: readonly DetailTab<T>[];
  active: T;
  onSelect: (tab: T) => void;
  label: string;
  panelId: string;
}) {
  const buttons = useRef(new Map<T, HTMLButtonElement>());
  const move = (index: number) => {
    const tab = tabs[(index + tabs.length) % tabs.length];
    if (!tab) return;
    onSelect(tab.id);
    buttons.current.get(tab.id)?.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const index = tabs.findIndex((tab) => tab.id === active);
    const target = { ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: tabs.length - 1 }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    move(target);
  };
  return (
    <div className="nv-apt-tabs" role="tablist" aria-label={label} onKeyDown={onKeyDown}>
      {tabs.map((tab) => (
        <button
          key={tab.id}
          ref={(element) => {
            if (element) buttons.current.set(tab.id, element);
            else buttons.current.delete(tab.id);
          }}
          type="button"
          role="tab"
          id={`${panelId}-tab-${tab.id}`}
          aria-selected={tab.id === active}
          aria-controls={panelId}
          tabIndex={tab.id === active ? 0 : -1}
          className="nv-apt-tabs__tab"
          onClick={() => onSelect(tab.id)}
          data-nv-tab={tab.id}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
}
