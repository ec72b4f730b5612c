import type { ComponentType } from 'react';
import { CompatibilityPage } from './appInit/CompatibilityPage';
import { ChartViewerMapOverlay } from './chartViewer/ChartViewerMapOverlay';
import { OfflineNotice } from './common/OfflineNotice';
import { GlobalNavigation } from './common/navigation/GlobalNavigation';
import { PinboardOverlay } from './chartViewer/PinboardOverlay';
import { BlueScreenErrorBoundary } from './errorBoundaries/BlueScreenErrorBoundary';
import { PRIMARY_PANELS } from './primaryPanels';

/** The shell's elements in drawing order, each with its own crash boundary: the page-wide ones, then every panel view. */
const SHELL_ELEMENTS: readonly [string, ComponentType][] = [
  ['offline-notice', OfflineNotice],
  ['compatibility', CompatibilityPage],
  ['global-navigation', GlobalNavigation],
  ...PRIMARY_PANELS.flatMap(({ registration, View }): [string, ComponentType][] => (View ? [[registration.panelId, View]] : [])),
  ['pinboard', PinboardOverlay],
  ['chart-viewer', ChartViewerMapOverlay],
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
