import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from '../../i18n';
import { buildCrashReport } from './crashReport';
import './BlueScreenErrorBoundary.css';

interface BoundaryState {
  report: string | null;
}

/** Replaces its content by the crash page when a view inside it fails to draw. */
export class BlueScreenErrorBoundary extends Component<{ children?: ReactNode }, BoundaryState> {
  override state: BoundaryState = { report: null };

  static getDerivedStateFromError(error: unknown): BoundaryState {
    return { report: buildCrashReport({ time: new Date(), error }) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[BlueScreenErrorBoundary]', error, info.componentStack);
    this.setState({ report: buildCrashReport({ time: new Date(), error, componentStack: info.componentStack }) });
  }

  override render(): ReactNode {
    return this.state.report === null ? this.props.children : <BlueScreen report={this.state.report} />;
  }
}

/** The crash page itself. */
function BlueScreen({ report }: { report: string }) {
  const { t } = useTranslation();
  return (
    <div className="nv-bsod" role="alert" data-nv-bleed-top>
      <div className="nv-bsod__body">
        <div className="nv-bsod__face" aria-hidden="true">
          (´;ω;｀)
        </div>
        <p className="nv-bsod__title">{t('errors.bsodTitle')}</p>
        <p className="nv-bsod__subtitle">{t('errors.bsodSubtitle')}</p>
        <p className="nv-bsod__progress">100% complete</p>
        <h2 className="nv-bsod__info-header">{t('errors.bsodInfoHeader')}</h2>
        <pre className="nv-bsod__report nv-touch-scroll-y">{report}</pre>
        <p className="nv-bsod__reload">
          {t('errors.bsodReloadPre')} <kbd className="nv-bsod__key">F5</kbd> {t('errors.bsodReloadOr')}{' '}
          <button type="button" className="nv-bsod__button" onClick={() => window.location.reload()}>
            {t('errors.bsodReloadButton')}
          </button>
        </p>
      </div>
    </div>
  );
}
