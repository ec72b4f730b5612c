import { Fragment, useCallback, useEffect, useRef, useState } from 'react';
import { getCachedAirports, startBatchFetchTask, startFetchTask } from '../adminApi';
import { formatMegabytes } from '../adminFormat';
import { failureText, isCancelled, successData } from '../adminErrors';
import { t } from '../adminTexts';
import type { CachedAirport, FetchTask } from '../adminTypes';
import { ErrorLine } from '../ui/ErrorLine';
import { AirportDetail } from './AirportDetail';
import { ImportDialog, type ImportMode } from './ImportDialog';
import { TaskView } from './TaskView';
import { useFetchTasks } from './useFetchTasks';

/** A started task as listed: the answer's fields, the code asked for when the answer has none. */
function startedTask(value: unknown, icao: string | undefined): FetchTask | null {
  if (typeof value !== 'object' || value === null) return null;
  const task = value as Partial<FetchTask>;
  if (typeof task.task_id !== 'string' || task.task_id === '') return null;
  return { ...task, task_id: task.task_id, icao: task.icao ?? icao ?? '', status: task.status ?? 'pending' };
}

function AirportRow({ airport, open, onToggle }: { airport: CachedAirport; open: boolean; onToggle: () => void }) {
  const complete = airport.total_charts > 0 && airport.cached_charts >= airport.total_charts;
  return (
    <tr
      className="adm-row--clickable"
      tabIndex={0}
      aria-expanded={open}
      onClick={onToggle}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onToggle();
      }}
      data-adm-airport={airport.icao}
    >
      <td>
        <span className="adm-caret" data-open={open} aria-hidden="true" />
        <strong>{airport.icao}</strong>
      </td>
      <td>{airport.total_charts}</td>
      <td className={complete ? 'adm-tone--good' : undefined} data-adm-complete={complete}>
        {airport.cached_charts}
      </td>
      <td>{t('admin.cache.megabytes', { value: formatMegabytes(airport.data_size) })}</td>
      <td>{airport.metadata_exists ? t('admin.cache.yes') : t('admin.cache.no')}</td>
    </tr>
  );
}

/** The chart cache: the cached airports with their details, the import dialog and the task view. */
export function CachePage() {
  const [airports, setAirports] = useState<readonly CachedAirport[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [openIcao, setOpenIcao] = useState<string | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [taskAirport, setTaskAirport] = useState<string | null>(null);
  const listLoad = useRef<AbortController | null>(null);

  const loadAirports = useCallback(async () => {
    listLoad.current?.abort();
    const controller = new AbortController();
    listLoad.current = controller;
    setLoading(true);
    try {
      const data = successData(await getCachedAirports({ signal: controller.signal }));
      setAirports(Array.isArray(data?.airports) ? data.airports : []);
      setError(null);
    } catch (failure) {
      // The list stays as it was; the reason shows above it.
      if (!isCancelled(failure)) setError(failureText(failure));
    } finally {
      if (listLoad.current === controller) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadAirports();
    return () => listLoad.current?.abort();
  }, [loadAirports]);

  const { tasks, add } = useFetchTasks(
    () => void loadAirports(),
    (failure) => setError(failureText(failure)),
  );

  const startImport = useCallback(
    async (mode: ImportMode, codes: readonly string[]) => {
      let started: FetchTask[];
      if (mode === 'single') {
        const task = startedTask(successData(await startFetchTask(codes[0] ?? '')), codes[0]);
        started = task ? [task] : [];
      } else {
        const data = successData(await startBatchFetchTask(codes));
        const list: unknown[] = Array.isArray(data?.tasks) ? data.tasks : [];
        started = list.map((item) => startedTask(item, undefined)).filter((task): task is FetchTask => task !== null);
      }
      if (started.length === 0) return;
      add(started);
      setTaskAirport(started[0]?.icao ?? null);
    },
    [add],
  );

  const needle = query.trim().toLowerCase();
  const shown = needle ? airports.filter((airport) => airport.icao.toLowerCase().includes(needle)) : airports;
  const heads = ['icao', 'total', 'cached', 'size', 'metadata'] as const;

  return (
    <div className="adm-page" data-adm-page="cache">
      <header className="adm-page__head">
        <h1>{t('admin.cache.title')}</h1>
        <div className="adm-toolbar">
          <input className="adm-input adm-input--search" type="search" value={query} placeholder={t('admin.cache.search')} aria-label={t('admin.cache.search')} onChange={(event) => setQuery(event.target.value)} />
          <button type="button" className="adm-button" disabled={loading} onClick={() => void loadAirports()} data-adm-refresh="">
            {t('admin.common.refresh')}
          </button>
          <button type="button" className="adm-button adm-button--primary" onClick={() => setImportOpen(true)} data-adm-import="">
            {t('admin.cache.import')}
          </button>
        </div>
      </header>
      <ErrorLine message={error} />
      <section className="adm-card">
        <table className="adm-table" aria-busy={loading}>
          <thead>
            <tr>
              {heads.map((head) => (
                <th key={head}>{t(`admin.cache.columns.${head}`)}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((airport) => (
              <Fragment key={airport.icao}>
                <AirportRow airport={airport} open={openIcao === airport.icao} onToggle={() => setOpenIcao(openIcao === airport.icao ? null : airport.icao)} />
                {openIcao === airport.icao ? (
                  <tr className="adm-row--detail">
                    <td colSpan={heads.length}>
                      <AirportDetail icao={airport.icao} />
                    </td>
                  </tr>
                ) : null}
              </Fragment>
            ))}
          </tbody>
        </table>
        {shown.length === 0 && !loading && !(error && airports.length === 0) ? <p className="adm-muted adm-empty">{airports.length === 0 ? t('admin.cache.empty') : t('admin.cache.noMatch')}</p> : null}
        {loading ? <p className="adm-muted adm-empty">{t('admin.common.loading')}</p> : null}
      </section>
      <TaskView tasks={tasks} selected={taskAirport} onSelect={setTaskAirport} />
      {importOpen ? <ImportDialog onStart={startImport} onClose={() => setImportOpen(false)} /> : null}
    </div>
  );
}
