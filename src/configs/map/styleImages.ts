import airportHardIfr from '../../assets/map/airport.hard_ifr.svg?png';
import airportHardVfr from '../../assets/map/airport.hard_vfr.svg?png';
import airportSoft from '../../assets/map/airport.soft.svg?png';
import airportWater from '../../assets/map/airport.water.svg?png';
import airwayBackground from '../../assets/map/airway.background.svg?png';
import airwayArrowForward from '../../assets/map/airway.arrow.forward.svg?png';
import airwayArrowBackward from '../../assets/map/airway.arrow.backward.svg?png';
import navaidNdb from '../../assets/map/navaid.ndb.svg?png';
import tacan from '../../assets/map/tacan.svg?png';
import vorDme from '../../assets/map/vor.dme.svg?png';
import vorOnly from '../../assets/map/vor.only.svg?png';
import vortac from '../../assets/map/vortac.svg?png';
import waypointConventional from '../../assets/map/waypoint.conventional.svg?png';
import waypointConventionalCompulsory from '../../assets/map/waypoint.conventional.compulsory.svg?png';
import waypointRnav from '../../assets/map/waypoint.rnav.svg?png';
import waypointRnavCompulsory from '../../assets/map/waypoint.rnav.compulsory.svg?png';
import waypointVfr from '../../assets/map/waypoint.vfr.svg?png';
import vorCompassrose from '../../assets/map/vor.compassrose.svg?png';
import textualAtc from '../../assets/map/textual.atc.svg?png';
import textualOwnship from '../../assets/map/textual.ownship.svg?png';
import textualTerminal from '../../assets/map/textual.terminal.svg?png';
import textualTraffic from '../../assets/map/textual.traffic.svg?png';
import textualAirplaneLegacy from '../../assets/map/textual.airplane.legacy.svg?png';
import textualAirplaneOthersLegacy from '../../assets/map/textual.airplane.others.legacy.svg?png';

/** An image the map style refers to by key. */
export interface StyleImageEntry {
  imageKey: string;
  /** URL of the packaged PNG (an inline data URL outside the build). */
  imageData: string;
  /** Registered as a signed-distance-field image, so that the style can tint it with `icon-color`. */
  isSdf: boolean;
}

/** The 24 style images, drawn as SVG in src/assets/map and rendered to PNG by the build. */
export const STYLE_IMAGES: readonly StyleImageEntry[] = [
  { imageKey: 'airport.hard_ifr', imageData: airportHardIfr, isSdf: false },
  { imageKey: 'airport.hard_vfr', imageData: airportHardVfr, isSdf: false },
  { imageKey: 'airport.soft', imageData: airportSoft, isSdf: false },
  { imageKey: 'airport.water', imageData: airportWater, isSdf: false },
  { imageKey: 'airway.background', imageData: airwayBackground, isSdf: true },
  { imageKey: 'airway.arrow.forward', imageData: airwayArrowForward, isSdf: true },
  { imageKey: 'airway.arrow.backward', imageData: airwayArrowBackward, isSdf: true },
  { imageKey: 'navaid.ndb', imageData: navaidNdb, isSdf: false },
  { imageKey: 'tacan', imageData: tacan, isSdf: false },
  { imageKey: 'vor.dme', imageData: vorDme, isSdf: false },
  { imageKey: 'vor.only', imageData: vorOnly, isSdf: false },
  { imageKey: 'vortac', imageData: vortac, isSdf: false },
  { imageKey: 'waypoint.conventional', imageData: waypointConventional, isSdf: false },
  { imageKey: 'waypoint.conventional.compulsory', imageData: waypointConventionalCompulsory, isSdf: false },
  { imageKey: 'waypoint.rnav', imageData: waypointRnav, isSdf: false },
  { imageKey: 'waypoint.rnav.compulsory', imageData: waypointRnavCompulsory, isSdf: false },
  { imageKey: 'waypoint.vfr', imageData: waypointVfr, isSdf: false },
  { imageKey: 'vor.compassrose', imageData: vorCompassrose, isSdf: false },
  { imageKey: 'textual.atc', imageData: textualAtc, isSdf: false },
  { imageKey: 'textual.ownship', imageData: textualOwnship, isSdf: false },
  { imageKey: 'textual.terminal', imageData: textualTerminal, isSdf: false },
  { imageKey: 'textual.traffic', imageData: textualTraffic, isSdf: false },
  { imageKey: 'textual.airplane.legacy', imageData: textualAirplaneLegacy, isSdf: false },
  { imageKey: 'textual.airplane.others.legacy', imageData: textualAirplaneOthersLegacy, isSdf: false },
];
