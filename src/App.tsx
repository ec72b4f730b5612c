import { useEffect } from 'react';
import { useSplashController } from './boot/useSplashController';
import { AppShell } from './components/AppShell';
import { CompatibilityPage } from './components/appInit/CompatibilityPage';
import { PlaybackPage } from './components/appInit/PlaybackPage';
import { SignInGate } from './components/appInit/SignInGate';
import { StatusBarScrim } from './components/common/StatusBarScrim';
import { BackNavigationProvider } from './components/common/navigation/BackNavigationProvider';
import { EnrouteMapHost } from './components/enroute/EnrouteMapHost';
import { BlueScreenErrorBoundary } from './components/errorBoundaries/BlueScreenErrorBoundary';
import { primaryPanelCoordinator } from './components/primaryPanels';
import { PrimaryPanelCoordinatorContext } from './hooks/panels/usePrimaryPanelCoordinator';
import { appInitStore } from './store/appInitStore';
import { bootSplashStore } from './store/bootSplashStore';
import { useStore } from './store/createStore';

const completePlayback = () => appInitStore.getState().completePlayback();

/** The application root: the map always, then exactly one of animation, sign-in gate or shell. */
export function App() {
  useSplashController();
  const renderMode = useStore(appInitStore, (state) => state.renderMode);
  const dismissed = useStore(bootSplashStore, (state) => state.dismissed);
  const handoffActive = useStore(bootSplashStore, (state) => state.playbackHandoffActive);

  // Host smoke tests and end-to-end tests wait on the drawn mode through this attribute.
  useEffect(() => {
    document.documentElement.dataset.nvRenderMode = renderMode;
  }, [renderMode]);

  let content = null;
  if (renderMode === 'playback' && (dismissed || handoffActive)) {
    content = <PlaybackPage start={dismissed} onComplete={completePlayback} />;
  } else if (dismissed && renderMode === 'login') {
    content = (
      <>
        <CompatibilityPage />
        <SignInGate />
      </>
    );
  } else if (dismissed && renderMode === 'app') {
    content = <AppShell />;
  }

  return (
    <PrimaryPanelCoordinatorContext value={primaryPanelCoordinator}>
      <BackNavigationProvider>
        <BlueScreenErrorBoundary>
          <EnrouteMapHost />
        </BlueScreenErrorBoundary>
        <StatusBarScrim />
        {content}
      </BackNavigationProvider>
    </PrimaryPanelCoordinatorContext>
  );
}
