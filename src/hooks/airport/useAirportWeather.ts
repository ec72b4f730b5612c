import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { airportWeatherService, EMPTY_WEATHER_SNAPSHOT } from '../../services/airport/airportWeatherService';
import type { AirportWeather, WeatherSnapshot } from '../../types/weather';

/** A view's subscription to one airport's weather; an empty code subscribes to nothing. */
export function useAirportWeather(icao: string | null | undefined): {
  snapshot: WeatherSnapshot;
  weather: AirportWeather | null;
  refresh: () => Promise<WeatherSnapshot>;
} {
  const code = icao?.trim() ?? '';
  const subscribe = useCallback((listener: () => void) => airportWeatherService.subscribe(code, listener), [code]);
  const read = useCallback(() => (code ? airportWeatherService.snapshot(code) : EMPTY_WEATHER_SNAPSHOT), [code]);
  const snapshot = useSyncExternalStore(subscribe, read, read);
  const weather = useMemo(
    () => (snapshot.metar || snapshot.taf ? { metar: snapshot.metar, taf: snapshot.taf } : null),
    [snapshot.metar, snapshot.taf],
  );
  const refresh = useCallback(
    () => (code ? airportWeatherService.refresh(code) : Promise.resolve(EMPTY_WEATHER_SNAPSHOT)),
    [code],
  );
  return { snapshot, weather, refresh };
}
