/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { svgPngPlugin } from './scripts/vite/svgPngPlugin.ts';

const repoRoot = fileURLToPath(new URL('.', import.meta.url));

interface BuildSettingsFile {
  product: { name: string; displayName: string; subtitle: string; version: string; releaseDate: string };
  host: { origin: string };
  services: Record<string, string>;
  update: { endpoint: string };
  auth: { oidcEnabled: boolean };
}

interface LocalSettingsFile {
  clientAccessKey?: string;
  sealingKey?: string;
  sealingIv?: string;
}

function readJson<T>(relativePath: string): T {
  return JSON.parse(readFileSync(new URL(relativePath, import.meta.url), 'utf8')) as T;
}

/** The per-install file exists after scripts/bootstrap; unit tests and the dev server run without it. */
function readLocalSettings(command: 'build' | 'serve'): LocalSettingsFile {
  try {
    return readJson<LocalSettingsFile>('./config/local.json');
  } catch (error) {
    if (command === 'build') {
      throw new Error('config/local.json is missing or unreadable: run scripts/bootstrap first', { cause: error });
    }
    return {};
  }
}

function service(settings: BuildSettingsFile, name: string): string {
  return settings.services[name] ?? '';
}

/** The compile-time settings the interface sees; typed in src/configs/app/buildEnv.ts. */
function buildEnv(command: 'build' | 'serve') {
  const settings = readJson<BuildSettingsFile>('./config/build.json');
  const local = readLocalSettings(command);
  return {
    product: {
      name: settings.product.name,
      displayName: settings.product.displayName,
      subtitle: settings.product.subtitle,
      version: settings.product.version,
      releaseDate: settings.product.releaseDate,
    },
    hostOrigin: settings.host.origin,
    services: {
      apiBaseUrl: service(settings, 'apiBaseUrl'),
      networkBaseUrl: service(settings, 'networkBaseUrl'),
      navdataBaseUrl: service(settings, 'navdataBaseUrl'),
      radarIndexUrl: service(settings, 'radarIndexUrl'),
      weatherFieldBaseUrl: service(settings, 'weatherFieldBaseUrl'),
      elevationTileUrl: service(settings, 'elevationTileUrl'),
      imageryTileUrl: service(settings, 'imageryTileUrl'),
      connectivityCheckUrl: service(settings, 'connectivityCheckUrl'),
      registerUrl: service(settings, 'registerUrl'),
      webFontCssBaseUrl: service(settings, 'webFontCssBaseUrl'),
      webFontFileOrigin: service(settings, 'webFontFileOrigin'),
    },
    updateEndpoint: settings.update.endpoint,
    oidcEnabled: settings.auth.oidcEnabled === true,
    clientAccessKey: local.clientAccessKey ?? '',
    // The sealing module's key and vector travel inside the interface by design (the back-end
    // shares them); they are never logged or shown.
    sealing: { key: local.sealingKey ?? '', iv: local.sealingIv ?? '' },
  };
}

export default defineConfig(({ command }) => ({
  root: repoRoot,
  base: '/',
  publicDir: 'public',
  plugins: [react(), svgPngPlugin()],
  resolve: {
    // The WebAssembly modules built by `make wasm`; Vite bundles each .wasm into /assets/.
    alias: { '@crewdesk/wasm': fileURLToPath(new URL('./build/wasm', import.meta.url)) },
  },
  define: {
    __CREWDESK_BUILD_ENV__: JSON.stringify(buildEnv(command)),
  },
  build: {
    outDir: 'build/web',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rolldownOptions: {
      // The chart cache administration console is a page of its own beside the application.
      input: {
        main: fileURLToPath(new URL('./index.html', import.meta.url)),
        admin: fileURLToPath(new URL('./jeppesen-admin.html', import.meta.url)),
      },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 3515,
    strictPort: true,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    exclude: ['tests/e2e/**', 'node_modules/**', 'build/**'],
    environment: 'node',
    // Deadlines only catch hangs: a slow or busy machine (CI may have two cores) must never
    // fail a test by being slow. Timing itself is tested with fake timers.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    restoreMocks: true,
    unstubGlobals: true,
  },
}));
