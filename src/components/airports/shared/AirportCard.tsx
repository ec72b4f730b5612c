import type { MouseEvent, ReactNode } from 'react';
import type { AirportRecord } from '../../../types/airport';

/** The subtitle of an airport card: the name, then " · " and the subtitle or IATA code when there is one. */
export function airportCardSubtitle(airport: AirportRecord, subtitle?: string): string {
  const name = typeof airport.airport_name === 'string' ? airport.airport_name.trim() : '';
  const iata = typeof airport.iata_ata_designator === 'string' ? airport.iata_ata_designator.trim() : '';
  const extra = subtitle?.trim() || iata;
  return extra ? `${name} · ${extra}` : name;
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
