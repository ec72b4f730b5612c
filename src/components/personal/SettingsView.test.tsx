// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SIMBRIEF_USER_ID_KEY } from '../../services/settings/simbriefSettings';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { flush, render, type Rendered } from '../../test/render';
import { waitForState } from '../../test/waitForState';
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
  act(() => {
    // Through the prototype's setter, as a user's typing does, so that React sees the change.
    Reflect.set(HTMLInputElement.prototype, 'value', text, input);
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
    const cycle = { pk_id: 7, airac_name: '2602', cycle_number: 2, effective_date: '2026-02-19', expiry_date: '2026-03-19', is_current_db_effective: true };
    const fetchMock = vi.fn<typeof fetch>(() => Promise.resolve(Response.json({ code: 0, message: 'ok', data: { airacs: [cycle] } })));
    vi.stubGlobal('fetch', fetchMock);
    const container = await renderSettings();
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-setting="refresh-interval"] [data-value="30000"]')!.click());
    expect(enrouteMapStore.getState().trafficRefreshInterval).toBe(30000);
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-setting="ownship-halo"] [role="switch"]')!.click());
    expect(enrouteMapStore.getState().ownshipHaloEnabled).toBe(false);

    const airacRequests = () => fetchMock.mock.calls.filter(([input]) => (input instanceof Request ? input.url : String(input)).includes('/info/airac'));
    expect(airacRequests()).toHaveLength(0);
    act(() => container.querySelector<HTMLButtonElement>('[data-nv-settings-section="navdata"] button')!.click());
    await waitForState(async () => {
      await flush();
      expect(container.querySelector('[data-nv-airac-current]')?.textContent).toBe('AIRAC 2602');
    });
    expect(airacRequests()).toHaveLength(1);
  });
});
