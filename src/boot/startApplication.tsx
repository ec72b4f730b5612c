import { createRoot, type Root } from 'react-dom/client';
import { App } from '../App';
import { modulesFailure } from '../components/appInit/compatibilityChecks';
import { CompatibilityPage } from '../components/appInit/CompatibilityPage';
import { BlueScreenErrorBoundary } from '../components/errorBoundaries/BlueScreenErrorBoundary';
import { PwaInstallProvider } from '../components/pwa/PwaInstallProvider';
import { applyDocumentLocale } from '../i18n/applyLocale';
import { LocaleProvider } from '../i18n/LocaleProvider';
import { runSessionLogout } from '../services/api/auth/sessionLogout';
import { init as initSession, tokenManager } from '../services/api/auth/tokenManager';
import { apiClient } from '../services/api/core/apiClient';
import { isNativeHost } from '../services/native/hostBridge';
import { appLocaleStore } from '../store/appLocaleStore';
import { installKeyboardInsetTracking } from '../utils/dom/keyboardInset';
import { installSingleLineInputEnterHandling } from '../utils/dom/preventSingleLineInputEnterDefault';
import { suppressContextMenu } from '../utils/dom/suppressContextMenu';
import { startAutoUpdate } from '../services/native/autoUpdate';
import { dismissBootSplash } from './dismissBootSplash';
import { CoreModuleLoadError, loadCoreModules } from './loadCoreModules';
import { publishSplashOperations } from './publishSplash';
import { SPLASH_FALLBACK_MS, startSplashFallbackTimer, stopSplashFallbackTimer } from './splashFallback';
import { syncThemeToMap } from './syncThemeToMap';

/** What the start-up needs from outside; tests pass their own module loader. */
export interface StartupOptions {
  rootElement: HTMLElement;
  loadModules?: () => Promise<void>;
}

/** Shows only the compatibility page with the module failure, and lets the splash go. */
function mountModuleFailure(rootElement: HTMLElement, error: unknown): Root {
  const reason = error instanceof CoreModuleLoadError ? error.reason : 'compile';
  const root = createRoot(rootElement);
  root.render(
    <BlueScreenErrorBoundary>
      <LocaleProvider>
        <CompatibilityPage forcedResults={[modulesFailure(reason)]} onRetry={() => window.location.reload()} />
      </LocaleProvider>
    </BlueScreenErrorBoundary>,
  );
  stopSplashFallbackTimer();
  void dismissBootSplash();
  return root;
}

/** `load`, failing as a module that could not be loaded when it has not finished within `limitMs`. */
function withinTime(load: Promise<void>, limitMs: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new CoreModuleLoadError('core modules', 'compile', { cause: new Error(`not loaded within ${limitMs} ms`) })),
      limitMs,
    );
  });
  return Promise.race([load, limit]).finally(() => clearTimeout(timer));
}

/** The page-wide start-up steps, in order, once the core modules are loaded. */
function runStartupSteps(): void {
  // Set first: the start-up check may already find the stored session over.
  tokenManager.setSessionEndedHandler(runSessionLogout);
  initSession();
  apiClient.setUnauthorizedHandler(runSessionLogout);
  suppressContextMenu();
  installSingleLineInputEnterHandling();
  installKeyboardInsetTracking();
  publishSplashOperations();
  syncThemeToMap();
  if (isNativeHost()) document.documentElement.setAttribute('data-nv-native', 'true');
  startAutoUpdate();
}

/**
 * Starts the interface. The splash fallback timer runs before anything is loaded, so that a
 * core module that fails or hangs ends on the compatibility page and never on an endless splash.
 */
export async function startApplication({ rootElement, loadModules = loadCoreModules }: StartupOptions): Promise<Root> {
  applyDocumentLocale(appLocaleStore.getState().locale);
  startSplashFallbackTimer();
  try {
    // A load that never ends (a stalled fetch) ends where a failed one does, by the time the
    // splash goes, rather than on an empty page.
    await withinTime(loadModules(), SPLASH_FALLBACK_MS);
  } catch (error) {
    console.error('[startup] core modules failed to load:', error);
    return mountModuleFailure(rootElement, error);
  }
  runStartupSteps();
  const root = createRoot(rootElement);
  root.render(
    <BlueScreenErrorBoundary>
      <PwaInstallProvider>
        <LocaleProvider>
          <App />
        </LocaleProvider>
      </PwaInstallProvider>
    </BlueScreenErrorBoundary>,
  );
  return root;
}
