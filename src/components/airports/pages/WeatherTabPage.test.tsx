// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../../../test/render';
import type { MetarRecord, TafRecord, WeatherSnapshot } from '../../../types/weather';
import { WeatherTabPage } from './WeatherTabPage';

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

function createSnapshot(metar: MetarRecord | null, taf: TafRecord | null = null, fields: Partial<WeatherSnapshot> = {}): WeatherSnapshot {
  return { metar, taf, updatedAt: 1, loading: false, error: null, ...fields };
}

async function show(snapshot: WeatherSnapshot) {
  const weather = snapshot.metar || snapshot.taf ? { metar: snapshot.metar, taf: snapshot.taf } : null;
  view = await render(<WeatherTabPage icao="ZSAM" weather={weather} snapshot={snapshot} />);
  return view.container;
}

describe('WeatherTabPage', () => {
  it.each([
    { name: 'an imported current report', metar: { rawOb: 'ZSAM ...', source: 'imported', stale: false }, simulated: 0, stale: 0 },
    { name: 'a simulated report', metar: { rawOb: 'ZSAM ... RMK SIMULATED', source: 'simulated' }, simulated: 1, stale: 0 },
    { name: 'an old report', metar: { rawOb: 'ZSAM ...', source: 'imported', stale: true }, simulated: 0, stale: 1 },
  ])('marks $name accordingly', async ({ metar, simulated, stale }) => {
    const container = await show(createSnapshot(metar));
    expect(container.querySelectorAll('[data-nv-simulated-mark]')).toHaveLength(simulated);
    expect(container.querySelectorAll('[data-nv-stale-mark]')).toHaveLength(stale);
  });

  it('shows the empty state when neither report carries anything', async () => {
    const container = await show(createSnapshot({ icaoId: 'ZSAM' }, { icaoId: 'ZSAM', fcsts: [] }));
    expect(container.querySelector('[data-nv-weather-empty]')?.textContent).toContain('ZSAM');
  });

  it('shows VRB as the wind direction and the failed kind as an error above what is cached', async () => {
    const container = await show(createSnapshot({ rawOb: 'x', wdir: 'VRB', wspd: '3', visib: '9999' }, null, { error: 'forecast down' }));
    const field = (name: string) => container.querySelector(`[data-nv-wx-field="${name}"] dd`)?.textContent;
    expect([field('windDir'), field('windSpeed'), field('visibility')]).toEqual(['VRB', '3 kt', '≥10 km']);
    expect(container.querySelector('[data-nv-weather-error]')?.textContent).toContain('forecast down');
  });

  it('holds the skeleton while the first weather loads and for two seconds after', async () => {
    vi.useFakeTimers();
    let update: (snapshot: WeatherSnapshot) => void = () => {};
    function Harness() {
      const [snapshot, setSnapshot] = useState(createSnapshot(null, null, { loading: true }));
      update = setSnapshot;
      return <WeatherTabPage icao="ZSAM" weather={snapshot.metar ? { metar: snapshot.metar, taf: null } : null} snapshot={snapshot} />;
    }
    view = await render(<Harness />);
    const loader = () => view?.container.querySelector('[data-nv-weather-loader]') ?? null;
    expect(loader()).not.toBeNull();
    act(() => update(createSnapshot({ rawOb: 'ZSAM ...' })));
    act(() => {
      vi.advanceTimersByTime(1999);
    });
    expect(loader()).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(loader()).toBeNull();
    expect(view.container.querySelector('[data-nv-metar-card]')).not.toBeNull();
  });
});
