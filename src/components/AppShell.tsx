import type { ComponentType } from 'react';
import { AirportOpsPanel } from './airportOps/AirportOpsPanel';
import { AirportsPanel } from './airports/AirportsPanel';
import { CompatibilityPage } from './appInit/CompatibilityPage';
import { OfflineNotice } from './common/OfflineNotice';
import { GlobalNavigation } from './common/navigation/GlobalNavigation';
import { DispatchPanel } from './dispatch/DispatchPanel';
import { BlueScreenErrorBoundary } from './errorBoundaries/BlueScreenErrorBoundary';
import { TrafficPanel } from './ownship/TrafficPanel';
import { PersonalPanel } from './personal/PersonalPanel';
import { SearchPanel } from './search/SearchPanel';

/** The shell's elements in drawing order; each gets its own crash boundary. */
const SHELL_ELEMENTS: readonly [string, ComponentType][] = [
  ['offline-notice', OfflineNotice],
  ['compatibility', CompatibilityPage],
  ['global-navigation', GlobalNavigation],
  ['airports', AirportsPanel],
  ['airport-ops', AirportOpsPanel],
  ['search', SearchPanel],
  ['dispatch', DispatchPanel],
  ['traffic', TrafficPanel],
  ['personal', PersonalPanel],
];

/** The signed-in application over the map: one failing element does not take the others with it. */
export function AppShell() {
  return (
    <div className="nv-app-shell" data-nv-app-shell>
      {SHELL_ELEMENTS.map(([key, Element]) => (
        <BlueScreenErrorBoundary key={key}>
          <Element />
        </BlueScreenErrorBoundary>
      ))}
    </div>
  );
}
