// The compulsory vault setup of a first start: why, how, what it implies,
// then the password form; the recovery code sheet follows when one is made.

import { useEffect, useRef, useState } from 'preact/hooks';
import { StrengthMeter, useFocusTrap } from '../kit/widgets';
import { useServices, useT } from '../kit/context';
import { RecoverySheet } from './RecoverySheet';

export function VaultSetup({ onReady }: { onReady(): void }) {
  const t = useT();
  const { vault, store } = useServices();
  const [count, setCount] = useState(0);
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [withCode, setWithCode] = useState(true);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState('');
  const [code, setCode] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box);

  useEffect(() => {
    store.listDossiers(false).then((list) => setCount(list.length), () => setCount(0));
  }, []);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (working) return;
    if (password.length < 8) return setError(t('coffre.portail.err.min8'));
    if (password !== confirm) return setError(t('coffre.portail.err.confirmation'));
    setError('');
    setWorking(true);
    try {
      const made = await vault.setup(password, withCode, store);
      if (made) setCode(made);
      else onReady();
    } catch (failure) {
      console.error('Activation du coffre impossible :', failure);
      setError(t('coffre.portail.err.echec'));
      setWorking(false);
    }
  };

  if (code) return <RecoverySheet code={code} onClose={onReady} />;
  const ready = password.length >= 8 && password === confirm && !working;
  return (
    <div class="screen scroll">
      <div ref={box} class="portal" role="dialog" aria-modal="true" aria-labelledby="portal-title" tabIndex={-1}>
        <h1 id="portal-title" class="title">{t('coffre.portail.titre')}</h1>
        <p class="muted">{t('coffre.portail.sousTitre')}</p>
        <h2 class="heading">{t('coffre.portail.pourquoi.titre')}</h2>
        <p>{t('coffre.portail.pourquoi.texte')}</p>
        <h2 class="heading">{t('coffre.portail.comment.titre')}</h2>
        <ol>{[1, 2, 3].map((n) => <li key={n}>{t(`coffre.portail.comment.${n}`)}</li>)}</ol>
        <section class="danger-frame">
          <h2 class="heading">{t('coffre.portail.implique.titre')}</h2>
          <ul>{[1, 2, 3].map((n) => <li key={n}>{t(`coffre.portail.implique.${n}`)}</li>)}</ul>
        </section>
        {count > 0 && <p class="warning">{t('coffre.portail.existants', { n: count })}</p>}
        <form onSubmit={submit} class="form">
          <label class="field">{t('coffre.portail.champMdp')}
            <input type="password" autoComplete="new-password" value={password} disabled={working}
                   onInput={(e) => setPassword(e.currentTarget.value)} />
          </label>
          <StrengthMeter password={password} />
          <label class="field">{t('coffre.portail.champConfirme')}
            <input type="password" autoComplete="new-password" value={confirm} disabled={working}
                   onInput={(e) => setConfirm(e.currentTarget.value)} />
          </label>
          <label class="check">
            <input type="checkbox" checked={withCode} disabled={working}
                   onChange={(e) => setWithCode(e.currentTarget.checked)} />
            {t('coffre.portail.codeCase')}
          </label>
          <p class="small">{t('coffre.portail.codeAide')}</p>
          {error && <p class="error" role="alert">{error}</p>}
          <button type="submit" class="primary" disabled={!ready}>
            {working ? t('coffre.portail.enCours') : t('coffre.portail.bouton')}
          </button>
        </form>
      </div>
    </div>
  );
}
