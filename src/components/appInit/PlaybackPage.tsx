import { useEffect, useRef, useState, type TransitionEvent } from 'react';
import {
  PLAYBACK_HEADER_LINES,
  PLAYBACK_STATUS_DONE_COLOR,
  PLAYBACK_STATUS_LINES,
  PLAYBACK_STATUS_PENDING_COLOR,
} from '../../configs/app/appInitPlaybackConfig';
import { bootSplashStore } from '../../store/bootSplashStore';
import './PlaybackPage.css';

/** One more status line appears this often. */
export const PLAYBACK_LINE_INTERVAL_MS = 240;
/** A line's status turns from amber to green this long after the line appears. */
export const PLAYBACK_STATUS_SETTLE_MS = 500;
/** The list scrolls to its end this long after a new line. */
const PLAYBACK_SCROLL_DELAY_MS = 50;
/** Pause after the last line before the fade-out. */
export const PLAYBACK_HOLD_MS = 1200;
/** Completion is reported at the latest this long after the fade began. */
export const PLAYBACK_COMPLETE_FALLBACK_MS = 500;

type Phase = 'frozen' | 'running' | 'fading';

/** Props of the version animation. */
export interface PlaybackPageProps {
  /** Animate once this becomes true (the splash is gone). */
  start: boolean;
  /** Called once when the animation has faded out. */
  onComplete: () => void;
}

/** The one-time boot animation shown after a version change. */
export function PlaybackPage({ start, onComplete }: PlaybackPageProps) {
  const [shown, setShown] = useState(0);
  const [settled, setSettled] = useState(0);
  const [phase, setPhase] = useState<Phase>('frozen');
  const listRef = useRef<HTMLDivElement>(null);
  const onCompleteRef = useRef(onComplete);
  const completedRef = useRef(false);
  const startedRef = useRef(false);
  onCompleteRef.current = onComplete;

  const complete = () => {
    if (completedRef.current) return;
    completedRef.current = true;
    onCompleteRef.current();
  };

  useEffect(() => {
    bootSplashStore.getState().notifyPlaybackOverlayMounted();
  }, []);

  useEffect(() => {
    if (!start || startedRef.current) return;
    startedRef.current = true;
    setPhase('running');
    const timers: ReturnType<typeof setTimeout>[] = [];
    let count = 0;
    const interval = setInterval(() => {
      if (count < PLAYBACK_STATUS_LINES.length) {
        count += 1;
        const line = count;
        setShown(line);
        timers.push(setTimeout(() => setSettled((value) => Math.max(value, line)), PLAYBACK_STATUS_SETTLE_MS));
        return;
      }
      clearInterval(interval);
      timers.push(
        setTimeout(() => {
          setPhase('fading');
          timers.push(setTimeout(complete, PLAYBACK_COMPLETE_FALLBACK_MS));
        }, PLAYBACK_HOLD_MS),
      );
    }, PLAYBACK_LINE_INTERVAL_MS);
    return () => {
      clearInterval(interval);
      for (const id of timers) clearTimeout(id);
    };
    // `complete` reads only refs, so the effect depends on `start` alone.
  }, [start]);

  useEffect(() => {
    if (shown === 0) return;
    const id = setTimeout(() => {
      const list = listRef.current;
      if (list) list.scrollTop = list.scrollHeight;
    }, PLAYBACK_SCROLL_DELAY_MS);
    return () => clearTimeout(id);
  }, [shown]);

  const onTransitionEnd = (event: TransitionEvent<HTMLDivElement>) => {
    if (phase === 'fading' && event.target === event.currentTarget && event.propertyName === 'opacity') complete();
  };

  const revealed = shown > 0;
  return (
    <div
      className={`nv-playback nv-playback--${phase}`}
      data-nv-playback={phase}
      data-nv-bleed-top
      aria-hidden="true"
      onTransitionEnd={onTransitionEnd}
    >
      <div className="nv-playback__glow nv-playback__glow--1" />
      <div className="nv-playback__glow nv-playback__glow--2" />
      <div className="nv-playback__glow nv-playback__glow--3" />
      <div className="nv-playback__content">
        <img
          className={`nv-playback__logo${revealed ? ' is-revealed' : ''}`}
          src="/logo.png"
          alt=""
          width={200}
          height={200}
        />
        <div className={`nv-playback__header${revealed ? ' is-revealed' : ''}`}>
          {PLAYBACK_HEADER_LINES.map((line) => (
            <div key={line}>{line}</div>
          ))}
        </div>
        <div className="nv-playback__list" ref={listRef}>
          {PLAYBACK_STATUS_LINES.slice(0, shown).map((line, index) => {
            const done = index < settled;
            const newest = index === shown - 1;
            return (
              <div key={line.text} className="nv-playback__line" data-nv-playback-line={done ? 'done' : 'pending'}>
                <span className="nv-playback__text">
                  {line.text}
                  {newest && !done ? <span className="nv-playback__cursor" /> : null}
                </span>
                <span
                  className="nv-playback__status"
                  style={{ color: done ? PLAYBACK_STATUS_DONE_COLOR : PLAYBACK_STATUS_PENDING_COLOR }}
                >
                  {line.status}
                </span>
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
