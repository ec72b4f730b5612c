/** Splash status texts in the order they may appear; fixed English in every language. */
export const SPLASH_TEXT_RANKS: Readonly<Record<string, number>> = {
  'Loading application...': 0,
  'Initializing workspace...': 1,
  'Loading map...': 2,
  Ready: 3,
  'Installing software update...': 4,
  Rebooting: 5,
};

/** How long the dismissal waits for the fade's end event before removing the splash anyway. */
export const SPLASH_FADE_FALLBACK_MS = 700;

const SPLASH_ID = 'boot-splash';
const SPLASH_STATUS_ID = 'boot-splash-status';
const DISMISSED_CLASS = 'boot-splash--dismissed';

/** Options of a splash dismissal. */
export interface DismissSplashOptions {
  /** Remove the splash at once, without the fade. */
  instant?: boolean;
}

let currentText = '';
let currentRank = 0;
let pendingDismissal: Promise<void> | null = null;

/** Back to the initial controller state: no text, rank 0, nothing pending. */
export function resetAppSplash(): void {
  currentText = '';
  currentRank = 0;
  pendingDismissal = null;
}

/** The controller's current text and rank. */
export function getAppSplashState(): { text: string; rank: number; dismissing: boolean } {
  return { text: currentText, rank: currentRank, dismissing: pendingDismissal !== null };
}

/** Shows a status text on the splash; a ranked text never replaces a higher-ranked one. */
export function setAppSplashText(text: string): void {
  if (!text || text === currentText) return;
  const rank = SPLASH_TEXT_RANKS[text];
  if (rank !== undefined) {
    if (rank < currentRank) return;
    currentRank = rank;
  }
  currentText = text;
  if (typeof document === 'undefined') return;
  const status = document.getElementById(SPLASH_STATUS_ID);
  if (status) status.textContent = text;
}

/** Fades the splash out (or removes it at once); concurrent callers share one completion. */
export function dismissAppSplash(options: DismissSplashOptions = {}): Promise<void> {
  if (pendingDismissal) return pendingDismissal;
  const splash = typeof document === 'undefined' ? null : document.getElementById(SPLASH_ID);
  if (!splash) {
    resetAppSplash();
    return Promise.resolve();
  }
  if (options.instant) {
    splash.remove();
    resetAppSplash();
    return Promise.resolve();
  }
  pendingDismissal = new Promise<void>((resolve) => {
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      window.clearTimeout(fallback);
      splash.removeEventListener('transitionend', onTransitionEnd);
      splash.remove();
      resetAppSplash();
      resolve();
    };
    const onTransitionEnd = (event: TransitionEvent) => {
      if (event.target === splash) finish();
    };
    const fallback = window.setTimeout(finish, SPLASH_FADE_FALLBACK_MS);
    splash.addEventListener('transitionend', onTransitionEnd);
    splash.classList.add(DISMISSED_CLASS);
  });
  return pendingDismissal;
}
