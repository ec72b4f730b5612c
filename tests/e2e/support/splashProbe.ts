import type { BrowserContext, Page } from 'playwright-core';

/** What the probe saw of the boot splash. */
export interface SplashRecord {
  /** Every status text, in order, starting with the static one. */
  texts: string[];
  /** Whether the splash was fading (class boot-splash--dismissed) when it was removed; null while it exists. */
  fadedOnRemoval: boolean | null;
}

declare global {
  interface Window {
    __nvSplashProbe?: SplashRecord;
  }
}

/** Installs, before any page script, an observer that records the splash's statuses and its removal. */
export async function installSplashProbe(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const record: SplashRecord = { texts: [], fadedOnRemoval: null };
    window.__nvSplashProbe = record;
    // Mutation records, not the current text: several statuses can change within one task.
    new MutationObserver((mutations) => {
      for (const mutation of mutations) {
        const target = mutation.target as Element;
        if (target.id === 'boot-splash-status') {
          for (const node of mutation.addedNodes) if (node.textContent) record.texts.push(node.textContent);
        }
        for (const node of mutation.removedNodes) {
          if (node instanceof HTMLElement && node.id === 'boot-splash') {
            record.fadedOnRemoval = node.classList.contains('boot-splash--dismissed');
          }
        }
      }
    }).observe(document, { subtree: true, childList: true });
  });
}

/** The probe's record from the page. */
export function readSplashProbe(page: Page): Promise<SplashRecord> {
  return page.evaluate(() => window.__nvSplashProbe ?? { texts: [], fadedOnRemoval: null });
}
