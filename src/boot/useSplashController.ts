import { useEffect } from 'react';
import { startSplashController } from './splashController';

/** Runs the splash controller while the application is mounted. */
export function useSplashController(): void {
  useEffect(() => startSplashController(), []);
}
