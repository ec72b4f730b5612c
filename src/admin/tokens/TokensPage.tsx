import { useCallback, useEffect, useRef, useState } from 'react';
import type { ApiEnvelope } from '../../services/api/core/apiEnvelope';
import { activateNaviSDKAuthToken, deleteNaviSDKAuthToken, listNaviSDKAuthTokens } from '../adminApi';
import { formatDateTime, isPast, NO_VALUE, shortenToken } from '../adminFormat';
import { failureText, isCancelled, successData } from '../adminErrors';
import { t } from '../adminTexts';
import type { ProviderToken } from '../adminTypes';
import { ErrorLine } from '../ui/ErrorLine';
import { AddTokenDialog } from './AddTokenDialog';

type TokenAction = (pkId: ProviderToken['pk_id']) => Promise<ApiEnvelope<null>>;

function TokenRow({ token, now, onAction }: { token: ProviderToken; now: number; onAction: (action: TokenAction, pkId: ProviderToken['pk_id']) => void }) {
  const [confirming, setConfirming] = useState(false);
  const expired = isPast(token.expire_time, now);
  return (
    <tr data-adm-token={String(token.pk_id)}>
      <td>{String(token.pk_id)}</td>
      <td>
        {/* A provider token is a secret: the table shows enough to tell tokens apart, never the whole. */}
        <code>{shortenToken(token.access_token)}</code>
      </td>
      <td>{formatDateTime(token.created_time)}</td>
      <td className={expired ? 'adm-tone--bad' : undefined} title={expired ? t('admin.tokens.expired') : undefined} data-adm-expired={expired}>
        {formatDateTime(token.expire_time)}
      </td>
      <td>
        <span className={`adm-state adm-state--${token.is_effective ? 'on' : 'off'}`}>
          <span className="adm-state__dot" aria-hidden="true" />
          {token.is_effective ? t('admin.tokens.effective') : t('admin.tokens.inactive')}
        </span>
      </td>
      <td>{token.note?.trim() ? token.note : NO_VALUE}</td>
      <td>
        <div className="adm-actions">
          {token.is_effective ? null : (
            <button type="button" className="adm-button adm-button--small" onClick={() => onAction(activateNaviSDKAuthToken, token.pk_id)} data-adm-token-activate="">
              {t('admin.tokens.activate')}
            </button>
          )}
          <button
            type="button"
            className="adm-button adm-button--small adm-button--danger"
            onClick={() => (confirming ? onAction(deleteNaviSDKAuthToken, token.pk_id) : setConfirming(true))}
            onBlur={() => setConfirming(false)}
            data-adm-token-delete=""
          >
            {confirming ? t('admin.tokens.confirmDelete') : t('admin.tokens.delete')}
          </button>
        </div>
      </td>
    </tr>
  );
}

/** The provider access tokens: list, activate, delete and add. */
export function TokensPage() {
  const [tokens, setTokens] = useState<readonly ProviderToken[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const listLoad = useRef<AbortController | null>(null);

  const loadTokens = useCallback(async () => {
    listLoad.current?.abort();
    const controller = new AbortController();
    listLoad.current = controller;
    setLoading(true);
    try {
      const data = successData(await listNaviSDKAuthTokens({ signal: controller.signal }));
      setTokens(Array.isArray(data?.tokens) ? data.tokens : []);
      setNow(Date.now());
      setError(null);
    } catch (failure) {
      if (!isCancelled(failure)) setError(failureText(failure));
    } finally {
      if (listLoad.current === controller) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadTokens();
    return () => listLoad.current?.abort();
  }, [loadTokens]);

  const runAction = useCallback(
    (action: TokenAction, pkId: ProviderToken['pk_id']) => {
      void (async () => {
        try {
          successData(await action(pkId));
          await loadTokens();
        } catch (failure) {
          if (!isCancelled(failure)) setError(failureText(failure));
        }
      })();
    },
    [loadTokens],
  );

  const heads = ['id', 'accessToken', 'created', 'expires', 'state', 'note', 'actions'] as const;
  return (
    <div className="adm-page" data-adm-page="tokens">
      <header className="adm-page__head">
        <h1>{t('admin.tokens.title')}</h1>
        <div className="adm-toolbar">
          <button type="button" className="adm-button" disabled={loading} onClick={() => void loadTokens()} data-adm-refresh="">
            {t('admin.common.refresh')}
          </button>
          <button type="button" className="adm-button adm-button--primary" onClick={() => setAdding(true)} data-adm-token-add="">
            {t('admin.tokens.add')}
          </button>
        </div>
      </header>
      <ErrorLine message={error} />
      <section className="adm-card">
        <table className="adm-table" aria-busy={loading}>
          <thead>
            <tr>
              {heads.map((head) => (
                <th key={head}>{t(`admin.tokens.columns.${head}`)}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {tokens.map((token) => (
              <TokenRow key={String(token.pk_id)} token={token} now={now} onAction={runAction} />
            ))}
          </tbody>
        </table>
        {tokens.length === 0 && !loading && !error ? <p className="adm-muted adm-empty">{t('admin.tokens.empty')}</p> : null}
        {loading ? <p className="adm-muted adm-empty">{t('admin.common.loading')}</p> : null}
      </section>
      {adding ? <AddTokenDialog onSaved={() => void loadTokens()} onClose={() => setAdding(false)} /> : null}
    </div>
  );
}
