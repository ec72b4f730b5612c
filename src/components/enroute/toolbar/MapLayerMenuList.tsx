import { mapLayerMenu, type MapLayerMenuId, type MapMenuItem } from '../../../configs/map/mapToolbarMenus';
import { useTranslation } from '../../../i18n';
import { unavailabilityTextKey } from '../../../services/map/mapDataAvailability';
import { isLayerGroupVisible } from '../../../services/map/mapLayerVisibility';
import { useStore } from '../../../store/createStore';
import { enrouteMapStore } from '../../../store/enrouteMapStore';
import { MapToolbarIcon } from './MapToolbarIcon';

/**
 * A check item: a label, an optional description, and whether it is on. An unavailable item
 * is off and cannot be switched; its `unavailableText` says why where it stands.
 */
export function MapCheckItem({
  label,
  description,
  checked,
  onToggle,
  role = 'menuitemcheckbox',
  testId,
  unavailableText,
}: {
  label: string;
  description?: string;
  checked: boolean;
  onToggle: () => void;
  role?: 'menuitemcheckbox' | 'menuitemradio';
  testId?: string;
  unavailableText?: string;
}) {
  const unavailable = unavailableText !== undefined;
  const shown = checked && !unavailable;
  return (
    <button
      type="button"
      role={role}
      aria-checked={shown}
      aria-disabled={unavailable || undefined}
      disabled={unavailable}
      className="nv-map-menu__item"
      onClick={onToggle}
      data-nv-map-menu-item={testId}
      data-unavailable={unavailable ? 'true' : undefined}
    >
      <span className="nv-map-menu__check" data-checked={shown ? 'true' : 'false'}>
        {shown ? <MapToolbarIcon name="check" size={14} /> : null}
      </span>
      <span className="nv-map-menu__text">
        <span>{label}</span>
        {description ? <span className="nv-map-menu__description">{description}</span> : null}
        {unavailable ? <span className="nv-map-menu__unavailable">{unavailableText}</span> : null}
      </span>
    </button>
  );
}

function MenuEntry({ item }: { item: MapMenuItem }) {
  const { t } = useTranslation();
  const state = useStore(enrouteMapStore, (value) => value);
  switch (item.kind) {
    case 'heading':
      return <div className="nv-map-menu__heading">{t(item.labelKey)}</div>;
    case 'group': {
      const reason = state.unavailableGroups[item.group];
      const visible = isLayerGroupVisible(item.group, state.preset, state.overrides, state.unavailableGroups);
      return (
        <MapCheckItem
          label={t(item.labelKey)}
          description={item.descriptionKey ? t(item.descriptionKey) : undefined}
          checked={visible}
          onToggle={() => state.setLayerGroupOverride(item.group, !visible)}
          testId={`group:${item.group}`}
          unavailableText={reason ? t(unavailabilityTextKey(reason)) : undefined}
        />
      );
    }
    case 'category':
      return (
        <MapCheckItem
          label={t(item.labelKey)}
          checked={state.airportCategories[item.category]}
          onToggle={() => state.setAirportCategory(item.category, !state.airportCategories[item.category])}
          testId={`category:${item.category}`}
        />
      );
    case 'allCategories': {
      const all = state.airportCategories.ifr && state.airportCategories.vfr && state.airportCategories.water;
      return <MapCheckItem label={t(item.labelKey)} checked={all} onToggle={state.selectAllAirportCategories} testId="category:all" />;
    }
    case 'band':
      return (
        <MapCheckItem
          role="menuitemradio"
          label={t(item.labelKey)}
          checked={state.airwayBand === item.band}
          onToggle={() => state.setAirwayBand(item.band)}
          testId={`band:${item.band}`}
        />
      );
  }
}

/** The entries of one layer menu, bound to the map preferences. */
export function MapLayerMenuList({ menuId }: { menuId: MapLayerMenuId }) {
  const menu = mapLayerMenu(menuId);
  return (
    <div className="nv-map-menu__list">
      {menu.items.map((item, index) => (
        <MenuEntry key={`${item.kind}-${index}`} item={item} />
      ))}
    </div>
  );
}
