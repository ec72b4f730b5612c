import type { LocaleTree } from '../../localeTypes';

/** English texts of the enroute map. */
const enUSEnroute = {
  enroute: {
    mapRegion: 'Enroute map',
    mapLoadFailed: 'Map failed to load. Check your network and try again.',
    mapLoadRetry: 'Retry',
    mapPresets: {
      title: 'Map preset',
      ifrHigh: 'IFR High',
      ifrLow: 'IFR Low',
      vfrSimple: 'VFR Simple',
      vfrDetailed: 'VFR Detailed',
      world: 'World Map',
      satellite: 'Satellite',
    },
    airwayBand: {
      preset: 'Follow preset',
      ifrHigh: 'High IFR only',
      ifrLow: 'Low IFR only',
      all: 'All altitudes',
    },
    layers: {
      resetOverrides: 'Reset to default',
      resetDefault: 'Reset layer defaults',
    },
    layerMenus: {
      airports: 'Airports',
      airspace: 'Airspace',
      navaids: 'Navaids',
      airways: 'Airways',
      waypoints: 'Waypoints',
      geo: 'Geo',
      showAirports: 'Show airports',
      ifr: 'IFR',
      vfr: 'VFR',
      waterAirport: 'Seaplane bases',
      selectAll: 'Select all',
      amm: 'AMM',
      movementArea: 'Movement area',
      controlledAirspace: 'Controlled airspace',
      restrictiveAirspace: 'Restricted and special use',
      firUir: 'FIR / UIR',
      vor: 'VOR',
      terminalNdb: 'Terminal NDB',
      enrouteNdb: 'Enroute NDB',
      airwayDisplay: 'Show airways',
      airwayHeight: 'Airway altitude',
      enrouteWaypoints: 'Enroute waypoints',
      terminalWaypoints: 'Terminal waypoints',
      gridMora: 'Grid MORA',
      geographyBasemap: 'Geography basemap',
      roadNetwork: 'Road network',
      terrain: 'Terrain & mountains',
      roadLabels: 'Road labels',
      placeLabels: 'Water / places / POI',
    },
    tools: {
      title: 'Tools',
      traffic: 'Traffic',
      wxRadar: 'Weather radar',
      measure: 'Measure',
      locate: 'OwnShip',
      atc: 'ATC',
      resetView: 'Reset view',
    },
    mapTheme: {
      switchToNight: 'Switch to night map',
      switchToDay: 'Switch to day map',
    },
    toolbar: {
      label: 'Map controls',
      more: 'More',
    },
  },
} satisfies LocaleTree;

export default enUSEnroute;
