import { useDataSourcesLoad } from '../../../hooks/navdata/useDataSourcesLoad';
import { useTranslation } from '../../../i18n';
import { useStore } from '../../../store/createStore';
import { dataSourcesStore, type DataSource } from '../../../store/dataSourcesStore';

/** The map renderer is a component the interface runs, not a data source: its credit is fixed. */
const RENDERER = { name: 'MapLibre GL JS', url: 'https://maplibre.org/' } as const;

/** Only web addresses and the site's own pages become links; anything else the back-end sends stays text. */
function safeHref(url: string | null): string | null {
  if (url === null) return null;
  if (/^https?:\/\//i.test(url)) return url;
  return url.startsWith('/') && !url.startsWith('//') ? url : null;
}

function Credit({ kind, name, url, edition, simulated }: { kind: string; name: string; url: string | null; edition?: string | null; simulated?: boolean }) {
  const { t } = useTranslation();
  const href = safeHref(url);
  return (
    <li className="nv-settings__credit">
      <span className="nv-settings__credit-kind">{kind}</span>
      {href ? (
        <a href={href} target="_blank" rel="noreferrer">
          {name}
        </a>
      ) : (
        <span>{name}</span>
      )}
      {edition ? <span className="nv-settings__muted">{edition}</span> : null}
      {simulated ? (
        <span className="nv-settings__badge" data-nv-credit-simulated>
          {t('settings.attribution.simulated')}
        </span>
      ) : null}
    </li>
  );
}

/** The credits at the end of the settings: every source the back-end says it uses, then the map renderer. */
export function DataSourceCredits() {
  const { t } = useTranslation();
  useDataSourcesLoad();
  const sources = useStore(dataSourcesStore, (state) => state.sources);
  const loading = useStore(dataSourcesStore, (state) => state.loading);
  const failed = useStore(dataSourcesStore, (state) => state.failed);
  const fetched = useStore(dataSourcesStore, (state) => state.fetched);

  let status: string | null = null;
  if (sources.length === 0) {
    if (loading) status = t('settings.attribution.loading');
    else if (failed) status = t('settings.attribution.failed');
    else if (fetched) status = t('settings.attribution.none');
  }

  return (
    <footer className="nv-settings__attribution" data-nv-credits>
      <h4 className="nv-settings__subheading">{t('settings.attribution.title')}</h4>
      {status ? <p className="nv-settings__muted">{status}</p> : null}
      <ul className="nv-settings__credits">
        {sources.map((source: DataSource) => (
          <Credit
            key={`${source.id}-${source.name}`}
            kind={t(`settings.attribution.kinds.${source.id}`)}
            name={source.nameKey ? t(source.nameKey) : source.name}
            url={source.url}
            edition={source.edition}
            simulated={source.mode === 'simulated'}
          />
        ))}
        <Credit kind={t('settings.attribution.renderer')} name={RENDERER.name} url={RENDERER.url} />
      </ul>
    </footer>
  );
}
