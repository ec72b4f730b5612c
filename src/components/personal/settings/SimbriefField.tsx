import { useState } from 'react';
import { useTranslation } from '../../../i18n';
import {
  applySimbriefUserIdInput,
  consumeSimbriefPrompt,
  isInvalidSimbriefUserId,
  readSimbriefUserId,
} from '../../../services/settings/simbriefSettings';

/** The account section's SimBrief user id, stored as it is typed. */
export function SimbriefField() {
  const { t } = useTranslation();
  const [value, setValue] = useState(readSimbriefUserId);
  const [touched, setTouched] = useState(false);
  const [prompted] = useState(consumeSimbriefPrompt);
  const invalid = touched && isInvalidSimbriefUserId(value);
  const edit = (text: string) => {
    setValue(text);
    setTouched(true);
    applySimbriefUserIdInput(text);
  };
  return (
    <div className="nv-settings__field">
      {prompted ? <p className="nv-settings__prompt">{t('settings.account.simbriefPrompt')}</p> : null}
      <label className="nv-settings__label" htmlFor="nv-simbrief-id">
        {t('settings.account.simbriefLabel')}
      </label>
      <input
        id="nv-simbrief-id"
        name="simbriefUserId"
        className="nv-settings__input"
        data-invalid={invalid ? 'true' : 'false'}
        aria-invalid={invalid}
        inputMode="numeric"
        autoComplete="off"
        placeholder={t('settings.account.simbriefPlaceholder')}
        value={value}
        onChange={(event) => edit(event.target.value)}
        onBlur={(event) => applySimbriefUserIdInput(event.target.value)}
      />
      <p className={invalid ? 'nv-settings__error' : 'nv-settings__hint'} data-nv-simbrief-hint>
        {invalid ? t('settings.account.simbriefInvalid') : t('settings.account.simbriefEmptyHint')}
      </p>
    </div>
  );
}
