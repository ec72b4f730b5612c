import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../i18n';
import { browserEnvironment, criticalFailures, runCompatibilityChecks, withForcedResults, type CompatibilityResult } from './compatibilityChecks';
import './CompatibilityPage.css';

/** Props of the compatibility page. */
export interface CompatibilityPageProps {
  /** Failures already known (a module that did not load); they stand whatever the checks say. */
  forcedResults?: readonly CompatibilityResult[];
  /** Replaces the retry (re-running the checks) when checks alone cannot clear a failure. */
  onRetry?: () => void;
  /** Runs the checks; `signal` aborts when the page goes or runs them again. */
  runChecks?: (signal: AbortSignal) => Promise<CompatibilityResult[]>;
}

const runBrowserChecks = (signal: AbortSignal) => runCompatibilityChecks(browserEnvironment(), signal);

/** Covers the page while a critical environment check fails; retrying runs the checks again. */
export function CompatibilityPage({ forcedResults, onRetry, runChecks = runBrowserChecks }: CompatibilityPageProps) {
  const { t } = useTranslation();
  const forced = useRef(forcedResults ?? []);
  const [results, setResults] = useState<readonly CompatibilityResult[]>(forced.current);
  const [round, setRound] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    runChecks(controller.signal).then(
      (outcomes) => {
        if (!controller.signal.aborted) setResults(withForcedResults(outcomes, forced.current));
      },
      () => {
        // Each check already turns its own failure into a result.
      },
    );
    return () => controller.abort();
  }, [round, runChecks]);

  if (criticalFailures(results).length === 0) return null;

  const retry = () => {
    if (onRetry) {
      onRetry();
      return;
    }
    setResults([]);
    setRound((value) => value + 1);
  };

  return (
    <div className="nv-compat" role="alertdialog" aria-labelledby="nv-compat-title" data-nv-bleed-top>
      <div className="nv-compat__card">
        <div className="nv-compat__badge" aria-hidden="true">
          !
        </div>
        <h1 id="nv-compat-title" className="nv-compat__title">
          {t('compatibility.title')}
        </h1>
        <p className="nv-compat__subtitle">{t('compatibility.subtitle')}</p>
        <ul className="nv-compat__list">
          {results
            .filter((outcome) => !outcome.passed)
            .map((outcome) => (
              <li key={outcome.id} className="nv-compat__row" data-nv-check={outcome.id}>
                <span className="nv-compat__mark" aria-hidden="true">
                  ✗
                </span>
                <span className="nv-compat__label">{t(outcome.labelKey)}</span>
                {outcome.detailKey ? (
                  <span className="nv-compat__detail">{t(outcome.detailKey, outcome.detailParams)}</span>
                ) : null}
              </li>
            ))}
        </ul>
        <button type="button" className="nv-compat__retry" onClick={retry}>
          {t('compatibility.retry')}
        </button>
      </div>
    </div>
  );
}
