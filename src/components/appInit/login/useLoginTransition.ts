import { useCallback, useEffect, useRef, useState, type TransitionEvent } from 'react';
import { appInitStore } from '../../../store/appInitStore';

/** Length of the sign-in view's fade-out. */
export const LOGIN_FADE_MS = 600;
// A fade whose end event never arrives (a hidden page, reduced motion) must not strand the user.
const FADE_END_FALLBACK_MS = LOGIN_FADE_MS + 400;

/** The sign-in view's exit: the first call fades the view out, and the fade's end enters the application. */
export function useLoginTransition() {
  const [leaving, setLeaving] = useState(false);
  const completed = useRef(false);

  const complete = useCallback(() => {
    if (completed.current) return;
    completed.current = true;
    appInitStore.getState().completeLogin();
  }, []);

  const enterApplication = useCallback(() => setLeaving(true), []);

  const onTransitionEnd = useCallback(
    (event: TransitionEvent<HTMLElement>) => {
      if (leaving && event.target === event.currentTarget && event.propertyName === 'opacity') complete();
    },
    [leaving, complete],
  );

  useEffect(() => {
    if (!leaving) return;
    const timer = setTimeout(complete, FADE_END_FALLBACK_MS);
    return () => clearTimeout(timer);
  }, [leaving, complete]);

  return { leaving, enterApplication, onTransitionEnd };
}
