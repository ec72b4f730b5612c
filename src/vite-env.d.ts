/// <reference types="vite/client" />

/** Build settings baked in by vite.config.ts; read them through configs/app/buildEnv. */
declare const __CREWDESK_BUILD_ENV__: import('./configs/app/buildEnv').BuildEnv;
