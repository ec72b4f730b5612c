/// <reference types="vite/client" />
import type { BuildEnv } from './configs/app/buildEnv';

declare global {
  /** Build settings baked in by vite.config.ts; read them through configs/app/buildEnv. */
  const __CREWDESK_BUILD_ENV__: BuildEnv;
}
