import { dismissAppSplash, setAppSplashText } from './appSplash';

declare global {
  interface Window {
    setAppSplashText?: typeof setAppSplashText;
    dismissAppSplash?: typeof dismissAppSplash;
  }
}

/** Puts the two splash operations on the page's global object, where any module can reach them. */
export function publishSplashOperations(win: Window = window): void {
  win.setAppSplashText = setAppSplashText;
  win.dismissAppSplash = dismissAppSplash;
}
