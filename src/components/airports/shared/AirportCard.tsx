import type { MouseEvent, ReactNode } from 'react';
import type { AirportRecord } from '../../../types/airport';

const trimmedText = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The subtitle of an airport card: the name, the given subtitle or else the IATA code, and the city, joined by " · ". */
export function airportCardSubtitle(airport: AirportRecord, subtitle?: string): string {
  const extra = subtitle?.trim() || trimmedText(airport.iata_ata_designator);
  return [trimmedText(airport.airport_name), extra, trimmedText(airport.city)].filter((part) => part !== '').join(' · ');
}

/** One airport as a pressable card (search results and history). */
export function AirportCard({
  airport,
  subtitle,
  onClick,
  onContextMenu,
  leading,
  selected,
  dataKind,
}: {
  airport: AirportRecord;
  subtitle?: string;
  onClick: () => void;
  onContextMenu?: (event: MouseEvent<HTMLButtonElement>) => void;
  leading?: ReactNode;
  selected?: boolean;
  dataKind: 'result' | 'history';
}) {
  const icao = typeof airport.airport_identifier === 'string' && airport.airport_identifier.trim() ? airport.airport_identifier.trim() : '—';
  return (
    <button
      type="button"
      className="nv-apt-card"
      onClick={onClick}
      onContextMenu={onContextMenu}
      aria-pressed={selected}
      data-nv-airport-card={dataKind}
      data-nv-icao={icao}
    >
      {leading}
      <span className="nv-apt-card__text">
        <span className="nv-apt-card__icao">{icao}</span>
        <span className="nv-apt-card__subtitle">{airportCardSubtitle(airport, subtitle)}</span>
      </span>
    </button>
  );
}
