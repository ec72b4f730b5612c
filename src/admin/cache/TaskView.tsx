import { formatDateTime, shortTaskId, taskPercent } from '../adminFormat';
import { t } from '../adminTexts';
import type { FetchTask, FetchTaskStatus } from '../adminTypes';

const STATUS_ICON: Readonly<Record<FetchTaskStatus, string>> = {
  completed: 'M5 12.5l4.5 4.5L19 7.5',
  failed: 'M7 7l10 10M17 7L7 17',
  running: 'M12 4a8 8 0 1 1-8 8',
  pending: 'M12 7v5l3 2M12 3a9 9 0 1 0 0.01 0',
};

/** Known states only; anything else the back-end might say reads as waiting. */
function statusOf(task: FetchTask): FetchTaskStatus {
  return task.status in STATUS_ICON ? task.status : 'pending';
}

function TaskRow({ task }: { task: FetchTask }) {
  const status = statusOf(task);
  const percent = taskPercent(task.progress, task.total);
  return (
    <li className="adm-task" data-adm-task={task.task_id} data-status={status}>
      <div className="adm-task__head">
        <strong>{task.icao}</strong>
        <code title={task.task_id}>{shortTaskId(task.task_id)}</code>
        <span className={`adm-task__status adm-task__status--${status}`} data-adm-task-status={status}>
          <svg viewBox="0 0 24 24" aria-hidden="true">
            <path d={STATUS_ICON[status]} />
          </svg>
          {t(`admin.tasks.status.${status}`)}
        </span>
      </div>
      <div className="adm-task__progress">
        <div className="adm-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <span style={{ width: `${percent}%` }} />
        </div>
        <span data-adm-task-progress="">
          {task.progress ?? 0} / {task.total ?? 0} ({percent}%)
        </span>
      </div>
      <div className="adm-task__times">
        {task.created_at ? <span>{t('admin.tasks.created', { time: formatDateTime(task.created_at) })}</span> : null}
        {task.updated_at ? <span>{t('admin.tasks.updated', { time: formatDateTime(task.updated_at) })}</span> : null}
      </div>
      {status === 'failed' && task.error ? <p className="adm-task__error">{task.error}</p> : null}
    </li>
  );
}

/** The tasks of the selected airport, or all of them, newest first. */
export function TaskView({ tasks, selected, onSelect }: { tasks: readonly FetchTask[]; selected: string | null; onSelect: (icao: string | null) => void }) {
  const airports = [...new Set(tasks.map((task) => task.icao))];
  const shown = selected === null ? tasks : tasks.filter((task) => task.icao === selected);
  return (
    <section className="adm-card adm-tasks" data-adm-tasks="">
      <header className="adm-card__head">
        <h2>{t('admin.tasks.title')}</h2>
        <div className="adm-filter" role="group">
          {[null, ...airports].map((icao) => (
            <button key={icao ?? ''} type="button" aria-pressed={selected === icao} onClick={() => onSelect(icao)} data-adm-task-filter={icao ?? ''}>
              {icao ?? t('admin.tasks.all')}
            </button>
          ))}
        </div>
      </header>
      {shown.length === 0 ? <p className="adm-muted">{t('admin.tasks.empty')}</p> : <ul className="adm-task-list">{shown.map((task) => <TaskRow key={task.task_id} task={task} />)}</ul>}
    </section>
  );
}
