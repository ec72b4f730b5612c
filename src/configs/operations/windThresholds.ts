/** Wind limits of the runway analysis, in knots unless stated. */
export interface WindThresholds {
  /** Crosswind at or above this asks for caution. */
  caution: number;
  /** Crosswind at or above this is above the advisory value. */
  danger: number;
  /** Tailwind above this makes a runway one to avoid. */
  tailwindAvoid: number;
  /** Degrees within which runways count as parallel to the preferred one. */
  parallelRecommendBearingDeg: number;
}

/** The thresholds the runway tab and the summary use. */
export const WIND_THRESHOLDS: Readonly<WindThresholds> = {
  caution: 8,
  danger: 15,
  tailwindAvoid: 5,
  parallelRecommendBearingDeg: 20,
};

/** Tailwind from which the headwind rating is `danger`. */
export const TAILWIND_DANGER_KT = 5;
/** Headwind from which the headwind rating is `warning` (strong). */
export const STRONG_HEADWIND_KT = 20;
