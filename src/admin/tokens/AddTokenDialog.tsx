import { useState } from 'react';
import { createNaviSDKAuthToken } from '../adminApi';
import { jwtExpiryText } from '../adminFormat';
import { failureText, successData } from '../adminErrors';
import { t } from '../adminTexts';
import { Dialog } from '../ui/Dialog';
import { Switch } from '../ui/Switch';

interface Fields {
  accessToken: string;
  refreshToken: string;
  expireTime: string;
  note: string;
  effective: boolean;
}

const EMPTY: Fields = { accessToken: '', refreshToken: '', expireTime: '', note: '', effective: false };

/** Adds a provider token; a JWT access token fills the expiry from its own claim. */
export function AddTokenDialog({ onSaved, onClose }: { onSaved: () => void; onClose: () => void }) {
  const [fields, setFields] = useState<Fields>(EMPTY);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (patch: Partial<Fields>) => setFields((current) => ({ ...current, ...patch }));

  function onAccessToken(value: string) {
    const expiry = jwtExpiryText(value);
    set(expiry === null ? { accessToken: value } : { accessToken: value, expireTime: expiry });
  }

  async function save() {
    const accessToken = fields.accessToken.trim();
    const refreshToken = fields.refreshToken.trim();
    const expireTime = fields.expireTime.trim();
    if (!accessToken || !refreshToken || !expireTime) {
      setMessage(t('admin.addToken.required'));
      return;
    }
    const note = fields.note.trim();
    setBusy(true);
    try {
      successData(
        await createNaviSDKAuthToken(
          { access_token: accessToken, refresh_token: refreshToken, expire_time: expireTime, ...(note ? { note } : {}) },
          fields.effective ? true : undefined,
        ),
      );
      setFields(EMPTY);
      setMessage(null);
      onClose();
      onSaved();
    } catch (error) {
      setMessage(failureText(error));
    } finally {
      setBusy(false);
    }
  }

  const text = (name: 'accessToken' | 'refreshToken' | 'expireTime' | 'note', required: boolean, placeholder?: string) => (
    <label className="adm-field">
      <span>
        {t(`admin.addToken.${name}`)}
        {required ? <em aria-hidden="true"> *</em> : null}
      </span>
      {name === 'accessToken' || name === 'refreshToken' ? (
        <textarea
          className="adm-input"
          rows={3}
          required={required}
          value={fields[name]}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => (name === 'accessToken' ? onAccessToken(event.target.value) : set({ refreshToken: event.target.value }))}
          data-adm-token-field={name}
        />
      ) : (
        <input
          className="adm-input"
          required={required}
          value={fields[name]}
          placeholder={placeholder}
          spellCheck={false}
          onChange={(event) => set({ [name]: event.target.value })}
          data-adm-token-field={name}
        />
      )}
    </label>
  );

  return (
    <Dialog
      title={t('admin.addToken.title')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="adm-button" onClick={onClose}>
            {t('admin.common.cancel')}
          </button>
          <button type="button" className="adm-button adm-button--primary" disabled={busy} onClick={() => void save()} data-adm-token-save="">
            {t('admin.addToken.save')}
          </button>
        </>
      }
    >
      {text('accessToken', true)}
      {text('refreshToken', true)}
      {text('expireTime', true, 'YYYY-MM-DDTHH:MM:SSZ')}
      {text('note', false, t('admin.addToken.notePlaceholder'))}
      <Switch label={t('admin.addToken.effective')} checked={fields.effective} onChange={(effective) => set({ effective })} />
      {message ? (
        <p className="adm-error" role="alert">
          {message}
        </p>
      ) : null}
    </Dialog>
  );
}
