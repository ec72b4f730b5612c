import { useLayoutEffect, useMemo, useRef } from 'react';
import { useTranslation } from '../../../i18n';
import {
  BAR_HEIGHT_PX,
  BAR_Y_PX,
  MONTH_LABEL_Y_PX,
  computeAiracTimeline,
  markerBoxWidth,
  todayMarkerDrop,
  utcToday,
  type AiracCurrentMarkerKind,
  type AiracCycle,
  type AiracMarkerMode,
} from '../../../utils/airac/airacTimeline';
import { formatLocaleDate } from '../../../utils/i18n/formatLocaleDate';

const TODAY_COLOUR = '#7c3aed';
/** The current marker's colour and text by what it points at. */
const CURRENT_MARKER: Readonly<Record<AiracCurrentMarkerKind, { colour: string; labelKey: string }>> = {
  current: { colour: '#0284c7', labelKey: 'settings.airac.timeline.current' },
  expired: { colour: '#dc2626', labelKey: 'settings.airac.timeline.expired' },
  calendar: { colour: '#047857', labelKey: 'settings.airac.timeline.calendar' },
};
const MARKER_HEIGHT = 14;
const TICK_STYLE = {
  cycle: { opacity: 0.85, width: 1.4 },
  month: { opacity: 0.55, width: 1 },
  week: { opacity: 0.28, width: 1 },
} as const;

function Marker({ x, width, label, colour, drop }: { x: number; width: number; label: string; colour: string; drop: number }) {
  const boxWidth = markerBoxWidth(label);
  const left = Math.min(Math.max(x - boxWidth / 2, 0), width - boxWidth);
  const top = drop;
  return (
    <g>
      <line x1={x} x2={x} y1={top + MARKER_HEIGHT + 3} y2={BAR_Y_PX + BAR_HEIGHT_PX} stroke={colour} strokeWidth={1.2} />
      <path d={`M${x - 3} ${top + MARKER_HEIGHT} L${x} ${top + MARKER_HEIGHT + 3} L${x + 3} ${top + MARKER_HEIGHT} Z`} fill={colour} />
      <rect x={left} y={top} width={boxWidth} height={MARKER_HEIGHT} rx={4} fill={colour} />
      <text x={left + boxWidth / 2} y={top + 10.5} textAnchor="middle" fontSize={10} fontWeight={600} fill="#fff">
        {label}
      </text>
    </g>
  );
}

/** A strip of AIRAC cycles with month and week ticks, the today marker and the row's current cycle. */
export function AiracTimelineRuler({ cycles, mode, now }: { cycles: readonly AiracCycle[]; mode: AiracMarkerMode; now?: number }) {
  const { t, language } = useTranslation();
  const today = utcToday(now);
  const timeline = useMemo(() => computeAiracTimeline(cycles, today, mode), [cycles, today, mode]);
  const scrollRef = useRef<HTMLDivElement>(null);
  const currentX = timeline.kind === 'ruler' ? timeline.currentX : null;

  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    if (!scroller || currentX === null) return;
    const target = Math.max(0, currentX - scroller.clientWidth / 2);
    // Years of ruler between an old database cycle and today would take a smooth scroll long
    // enough to be cut short by the sheet settling: jump to a screen before the target, then glide.
    const lead = scroller.clientWidth;
    if (Math.abs(target - scroller.scrollLeft) > 2 * lead) scroller.scrollLeft = target > scroller.scrollLeft ? target - lead : target + lead;
    scroller.scrollTo?.({ left: target, behavior: 'smooth' });
  }, [currentX]);

  if (timeline.kind === 'empty') return <p className="nv-airac-ruler__empty">{t('settings.airac.timeline.empty')}</p>;

  const monthFormat = new Intl.DateTimeFormat(language, { month: 'short', timeZone: 'UTC' });
  const dayFormat = new Intl.DateTimeFormat(language, { month: 'numeric', day: 'numeric', timeZone: 'UTC' });
  const todayLabel = t('settings.airac.timeline.today', { date: dayFormat.format(new Date(today)) });
  const { width, height, bars, ticks, todayX, current, currentKind } = timeline;
  const currentMarker = CURRENT_MARKER[currentKind];

  return (
    <div className="nv-airac-ruler">
      <div className="nv-airac-ruler__scroll nv-touch-scroll-x" ref={scrollRef} data-no-panel-drag>
        <svg width={width} height={height} viewBox={`0 0 ${width} ${height}`} role="img" aria-label={current ? `AIRAC ${current.airac_name}` : undefined}>
          {ticks.map((tick) => (
            <g key={tick.day}>
              <line
                x1={tick.x}
                x2={tick.x}
                y1={BAR_Y_PX - tick.length}
                y2={BAR_Y_PX}
                stroke="currentColor"
                strokeOpacity={TICK_STYLE[tick.kind].opacity}
                strokeWidth={TICK_STYLE[tick.kind].width}
              />
              {tick.monthStart !== null ? (
                <text x={tick.x + 2} y={MONTH_LABEL_Y_PX} fontSize={9} fill="currentColor" fillOpacity={0.7}>
                  {monthFormat.format(new Date(tick.monthStart))}
                </text>
              ) : null}
            </g>
          ))}
          {bars.map((bar) => (
            <g key={String(bar.cycle.pk_id) + bar.cycle.airac_name}>
              <rect x={bar.x} y={BAR_Y_PX} width={bar.width} height={BAR_HEIGHT_PX} fill={bar.colour} opacity={0.9} />
              {bar.showName ? (
                <text x={bar.x + bar.width / 2} y={BAR_Y_PX + 8} textAnchor="middle" fontSize={9} fontWeight={600} fill="#fff">
                  {bar.cycle.airac_name}
                </text>
              ) : null}
            </g>
          ))}
          <rect x={0.5} y={BAR_Y_PX - 0.5} width={width - 1} height={BAR_HEIGHT_PX + 1} fill="none" stroke="currentColor" strokeOpacity={0.35} />
          {currentX !== null ? (
            <g data-nv-airac-marker={currentKind}>
              <Marker x={currentX} width={width} label={t(currentMarker.labelKey)} colour={currentMarker.colour} drop={0} />
            </g>
          ) : null}
          <g data-nv-airac-marker="today">
            <Marker x={todayX} width={width} label={todayLabel} colour={TODAY_COLOUR} drop={todayMarkerDrop(todayX, currentX)} />
          </g>
        </svg>
      </div>
      {current ? (
        <p className="nv-airac-ruler__dates">
          {formatLocaleDate(current.effective_date, language)} – {formatLocaleDate(current.expiry_date, language)}
        </p>
      ) : null}
    </div>
  );
}
