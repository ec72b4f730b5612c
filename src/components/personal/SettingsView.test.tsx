// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SIMBRIEF_USER_ID_KEY } from '../../services/settings/simbriefSettings';
import { airacCacheStore } from '../../store/airacCacheStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { render, type Rendered } from '../../test/render';
import { PwaInstallProvider } from '../pwa/PwaInstallProvider';
import { SettingsView } from './SettingsView';

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  localStorage.clear();
});

async function renderSettings(): Promise<HTMLElement> {
  view = await render(
    <PwaInstallProvider>
      <SettingsView />
    </PwaInstallProvider>,
  );
  return view.container;
}

function typeInto(input: HTMLInputElement, text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const openSections = (container: HTMLElement) =>
  [...container.querySelectorAll('[data-nv-settings-section][data-open="true"]')].map((section) => section.getAttribute('data-nv-settings-section'));

describe('settings view', () => {
  it('opens with the account and personalisation sections; "12a" is refused, clearing removes the id', async () => {
    localStorage.setItem(SIMBRIEF_USER_ID_KEY, '42');
    const container = await renderSettings();
    expect(openSections(container)).toEqual(['account', 'theme']);
    const input = container.querySelector<HTMLInputElement>('input[name="simbriefUserId"]')!;
    expect(input.value).toBe('42');

    typeInto(input, '12a');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(localStorage.getItem(SIMBRIEF_USER_ID_KEY)).toBe('42');
    typeInto(input, '');
    expect(input.getAttribute('aria-invalid')).toBe('false');
    expect(localStorage.getItem(SIMBRIEF_USER_ID_KEY)).toBeNull();
  });

  it('writes the choices into the map preferences and loads the AIRAC list when the navigation data opens', async () => {
    const fetchAiracs = vi.spyOn(airacCacheStore.getState(), 'fetchAiracs').mockResolvedValue();
    const container = await renderSettings();
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-setting="refresh-interval"] [data-value="30000"]')!.click());
    expect(enrouteMapStore.getState().trafficRefreshInterval).toBe(30000);
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-setting="ownship-halo"] [role="switch"]')!.click());
    expect(enrouteMapStore.getState().ownshipHaloEnabled).toBe(false);

    expect(fetchAiracs).not.toHaveBeenCalled();
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-settings-section="navdata"] button')!.click());
    expect(fetchAiracs).toHaveBeenCalledTimes(1);
  });
});
