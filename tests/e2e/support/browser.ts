// The browser side of the harness lives in harness.mjs, which the benchmarks share.
export { CHROMIUM_PATH, launchChromium, newLoopbackContext } from './harness.mjs';
