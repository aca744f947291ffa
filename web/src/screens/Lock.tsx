// The lock screen: the password opens the vault; with a recovery code, the
// code and a new password do.

import { useEffect, useState } from 'preact/hooks';
import { StrengthMeter } from '../kit/widgets';
import { Icon } from '../kit/icons';
import { useServices, useT } from '../kit/context';

export function Lock({ onUnlocked }: { onUnlocked(): void }) {
  const t = useT();
  const { vault } = useServices();
  const [mode, setMode] = useState<'password' | 'recovery'>('password');
  const [hasCode, setHasCode] = useState(false);
  const [password, setPassword] = useState('');
  const [wrong, setWrong] = useState(false);
  const [code, setCode] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState('');
  const [working, setWorking] = useState(false);

  useEffect(() => {
    vault.hasRecoveryCode().then(setHasCode, () => setHasCode(false));
  }, []);

  const unlock = async (event: Event) => {
    event.preventDefault();
    if (!password || working) return;
    setWrong(false);
    setWorking(true);
    const opened = await vault.unlock(password).catch(() => false);
    setWorking(false);
    if (opened) return onUnlocked();
    setWrong(true);
    setPassword('');
  };

  const recover = async (event: Event) => {
    event.preventDefault();
    if (working) return;
    if (!code.trim()) return setError(t('verrou.recup.err.code'));
    if (next.length < 8) return setError(t('verrou.recup.err.min8'));
    if (next !== confirm) return setError(t('verrou.recup.err.confirmation'));
    setError('');
    setWorking(true);
    try {
      if (await vault.resetPasswordWithRecoveryCode(code, next)) return onUnlocked();
      setError(t('verrou.recup.err.codeIncorrect'));
    } catch {
      setError(t('verrou.recup.err.echec'));
    }
    setWorking(false);
  };

  return (
    <div class="screen centre">
      {mode === 'password' ? (
        <form class="card lock" onSubmit={unlock}>
          <div class="symbol"><Icon kind="lock" size={32} /></div>
          <h1 class="title">{t('verrou.titre')}</h1>
          <p class="muted">{t('verrou.corps')}</p>
          <input type="password" autoFocus placeholder={t('verrou.mdp')} aria-label={t('verrou.mdp')} value={password}
                 aria-invalid={wrong} aria-describedby={wrong ? 'lock-error' : undefined}
                 onInput={(e) => setPassword(e.currentTarget.value)} />
          {wrong && <p id="lock-error" class="error" role="alert">{t('verrou.mdpIncorrect')}</p>}
          <button type="submit" class="primary" disabled={!password || working}>
            {working ? t('verrou.verification') : t('verrou.deverrouiller')}
          </button>
          {hasCode && (
            <button type="button" class="link" onClick={() => { setWrong(false); setMode('recovery'); }}>
              {t('verrou.oublie')}
            </button>
          )}
        </form>
      ) : (
        <form class="card lock" onSubmit={recover}>
          <div class="symbol"><Icon kind="key" size={32} /></div>
          <h1 class="title">{t('verrou.recup.titre')}</h1>
          <p class="muted">{t('verrou.recup.corps')}</p>
          <input class="mono" autoFocus autoComplete="off" spellcheck={false} placeholder={t('verrou.recup.code')}
                 aria-label={t('verrou.recup.code')} value={code} onInput={(e) => setCode(e.currentTarget.value)} />
          <input type="password" autoComplete="new-password" placeholder={t('verrou.recup.nouveauMdp')}
                 aria-label={t('verrou.recup.nouveauMdpAria')} value={next} onInput={(e) => setNext(e.currentTarget.value)} />
          <StrengthMeter password={next} />
          <input type="password" autoComplete="new-password" placeholder={t('verrou.recup.confirmer')}
                 aria-label={t('verrou.recup.confirmerAria')} value={confirm}
                 onInput={(e) => setConfirm(e.currentTarget.value)} />
          {error && <p class="error" role="alert">{error}</p>}
          <button type="submit" class="primary" disabled={!code.trim() || !next || !confirm || working}>
            {working ? t('verrou.verification') : t('verrou.recup.reinitialiser')}
          </button>
          <button type="button" class="link" onClick={() => { setError(''); setMode('password'); }}>
            {t('verrou.recup.retour')}
          </button>
        </form>
      )}
    </div>
  );
}
