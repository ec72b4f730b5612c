import { useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { t } from '../adminTexts';
import { failureText } from '../adminErrors';
import { addIcaoChip, ENTRY_SEPARATORS, isIcaoCode, normaliseIcao, type ChipRefusal } from '../icaoChips';
import { Dialog } from '../ui/Dialog';

/** The two ways of starting fetch tasks. */
export type ImportMode = 'single' | 'batch';

/** Keys that end a batch entry. */
const CHIP_KEYS = new Set(['Enter', ',', ' ']);

const refusalText = (refusal: ChipRefusal) => t(`admin.import.${refusal.reason}`, { code: refusal.code });

/**
 * Starts fetch tasks for one airport or a batch of them. `onStart` receives valid codes only;
 * the dialog stays open with the service's message when starting fails.
 */
export function ImportDialog({ onStart, onClose }: { onStart: (mode: ImportMode, codes: readonly string[]) => Promise<void>; onClose: () => void }) {
  const [mode, setMode] = useState<ImportMode>('single');
  const [single, setSingle] = useState('');
  const [chips, setChips] = useState<readonly string[]>([]);
  const [entry, setEntry] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  /** Adds each entry in turn; returns the chips and the last refusal. */
  function commit(entries: readonly string[]): { next: readonly string[]; refusal: ChipRefusal | null } {
    let next = chips;
    let refusal: ChipRefusal | null = null;
    for (const item of entries) {
      const added = addIcaoChip(next, item);
      next = added.chips;
      refusal = added.refusal ?? refusal;
    }
    setChips(next);
    setMessage(refusal ? refusalText(refusal) : null);
    return { next, refusal };
  }

  function onEntryKey(event: KeyboardEvent<HTMLInputElement>) {
    if (event.nativeEvent.isComposing) return;
    if (CHIP_KEYS.has(event.key)) {
      event.preventDefault();
      const { refusal } = commit([entry]);
      if (refusal?.reason !== 'invalid') setEntry('');
    } else if (event.key === 'Backspace' && entry === '' && chips.length > 0) {
      event.preventDefault();
      setChips(chips.slice(0, -1));
      setMessage(null);
    }
  }

  function onEntryChange(event: ChangeEvent<HTMLInputElement>) {
    const parts = event.target.value.split(ENTRY_SEPARATORS);
    if (parts.length === 1) {
      setEntry(event.target.value);
      return;
    }
    // Pasted or typed separators: every finished entry becomes a chip, the rest stays typed.
    commit(parts.slice(0, -1));
    setEntry(parts.at(-1) ?? '');
  }

  async function start() {
    let codes: readonly string[];
    if (mode === 'single') {
      const code = normaliseIcao(single);
      if (!isIcaoCode(code)) {
        setMessage(code ? refusalText({ reason: 'invalid', code }) : t('admin.import.nothing'));
        return;
      }
      codes = [code];
    } else {
      const { next, refusal } = commit([entry]);
      if (refusal?.reason !== 'invalid') setEntry('');
      codes = next;
      if (codes.length === 0) {
        if (!refusal) setMessage(t('admin.import.nothing'));
        return;
      }
    }
    setBusy(true);
    try {
      await onStart(mode, codes);
      onClose();
    } catch (error) {
      setMessage(failureText(error));
      setBusy(false);
    }
  }

  return (
    <Dialog
      title={t('admin.import.title')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="adm-button" onClick={onClose}>
            {t('admin.common.cancel')}
          </button>
          <button type="button" className="adm-button adm-button--primary" disabled={busy} onClick={() => void start()} data-adm-import-start="">
            {t('admin.import.start')}
          </button>
        </>
      }
    >
      <div className="adm-segmented" role="tablist">
        {(['single', 'batch'] as const).map((item) => (
          <button
            key={item}
            type="button"
            role="tab"
            aria-selected={mode === item}
            onClick={() => {
              setMode(item);
              setMessage(null);
            }}
            data-adm-import-mode={item}
          >
            {t(`admin.import.${item}`)}
          </button>
        ))}
      </div>
      {mode === 'single' ? (
        <input
          className="adm-input"
          value={single}
          placeholder={t('admin.import.singlePlaceholder')}
          aria-label={t('admin.import.singlePlaceholder')}
          autoFocus
          onChange={(event) => setSingle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) void start();
          }}
          data-adm-import-single=""
        />
      ) : (
        <div className="adm-chips" data-adm-chips="">
          {chips.map((code) => (
            <span key={code} className="adm-chip" data-adm-chip={code}>
              {code}
              <button type="button" aria-label={t('admin.import.removeChip', { code })} onClick={() => setChips(chips.filter((item) => item !== code))}>
                ×
              </button>
            </span>
          ))}
          <input
            value={entry}
            placeholder={t('admin.import.batchPlaceholder')}
            aria-label={t('admin.import.batchPlaceholder')}
            autoFocus
            onChange={onEntryChange}
            onKeyDown={onEntryKey}
            data-adm-import-entry=""
          />
        </div>
      )}
      {message ? (
        <p className="adm-error" role="alert">
          {message}
        </p>
      ) : null}
    </Dialog>
  );
}
