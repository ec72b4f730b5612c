import { act, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

(globalThis as typeof globalThis & { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A view mounted into a fresh container of the jsdom page. */
export interface Rendered {
  container: HTMLElement;
  unmount: () => void;
}

/** Mounts `ui` and lets its effects run. */
export async function render(ui: ReactNode): Promise<Rendered> {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  await act(async () => {
    root.render(ui);
    // One turn for the promises the first effects start.
    await Promise.resolve();
  });
  return {
    container,
    unmount() {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** Lets pending promises and the effects they cause settle. */
export async function flush(): Promise<void> {
  await act(async () => {
    await Promise.resolve();
  });
}

/** The static splash markup of index.html, for tests that drive the splash. */
export function createSplashMarkup(): HTMLElement {
  document.getElementById('boot-splash')?.remove();
  const splash = document.createElement('div');
  splash.id = 'boot-splash';
  const status = document.createElement('div');
  status.id = 'boot-splash-status';
  status.textContent = 'Loading application...';
  splash.appendChild(status);
  document.body.appendChild(splash);
  return splash;
}
