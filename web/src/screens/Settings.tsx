// The settings panel of the home screen: language, backup folder, vault
// (password, recovery code, automatic lock), then the about section.

import { useEffect, useState } from 'preact/hooks';
import { Runs, StrengthMeter } from '../kit/widgets';
import { useServices, useT } from '../kit/context';
import type { BackupStatus } from '../platform/backupFolder';
import { RecoverySheet } from './RecoverySheet';
import { notices } from '../notices';
import { Icon } from '../kit/icons';

const lockChoices = [5, 10, 15, 30, 0];
export const autoLockSetting = 'auto-lock-minutes';
type VaultMode = 'none' | 'change' | 'recovery-add' | 'recovery-remove';

function LanguageSection() {
  const t = useT();
  const { core, language, setLanguage } = useServices();
  return (
    <section class="section">
      <h2 class="heading">{t('reglages.langue.titre')}</h2>
      <p class="muted">{t('reglages.langue.aide')}</p>
      <select aria-label={t('reglages.langue.choixAria')} value={language}
              onChange={(e) => setLanguage(e.currentTarget.value)}>
        {core.languages().map((l) => <option key={l.cle} value={l.cle}>{l.nom}</option>)}
      </select>
    </section>
  );
}

function BackupSection({ status, onStatus }: { status: BackupStatus | null; onStatus(s: BackupStatus): void }) {
  const t = useT();
  const { backup } = useServices();
  const run = (action: () => Promise<BackupStatus>) => () => void action().then(onStatus);
  return (
    <section class="section">
      <h2 class="heading">{t('reglages.sauvegarde.titre')}</h2>
      {!status ? null
       : status.state === 'unsupported' ? <p class="muted">{t('reglages.sauvegarde.indisponible')}</p>
       : status.state === 'off' ? (
         <>
           <p class="muted">{t('reglages.sauvegarde.explication')}</p>
           <button type="button" onClick={run(() => backup.choose())}>{t('reglages.sauvegarde.choisir')}</button>
         </>)
       : status.state === 'ready' ? (
         <>
           <p class="success">{t('reglages.sauvegarde.active', { dossier: status.folderName })}</p>
           <div class="row">
             <button type="button" onClick={run(() => backup.choose())}>{t('reglages.sauvegarde.changer')}</button>
             <button type="button" class="danger" onClick={run(() => backup.turnOff())}>{t('reglages.sauvegarde.desactiver')}</button>
           </div>
         </>)
       : (
         <>
           <p class="warning">{t('reglages.sauvegarde.enPause', { dossier: status.folderName })}</p>
           <div class="row">
             <button type="button" onClick={run(() => backup.reauthorise())}>{t('reglages.sauvegarde.reactiver')}</button>
             <button type="button" class="danger" onClick={run(() => backup.turnOff())}>{t('reglages.sauvegarde.desactiver')}</button>
           </div>
         </>)}
    </section>
  );
}

function VaultSection({ hasCode, onHasCode }: { hasCode: boolean; onHasCode(v: boolean): void }) {
  const t = useT();
  const { vault, store } = useServices();
  const [minutes, setMinutes] = useState<number>(15);
  const [mode, setMode] = useState<VaultMode>('none');
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState('');
  const [working, setWorking] = useState(false);
  const [code, setCode] = useState<string | null>(null);

  useEffect(() => {
    store.getSetting(autoLockSetting).then((v) => { if (typeof v === 'number') setMinutes(v); }, () => {});
  }, []);

  const close = () => {
    setMode('none');
    setCurrent('');
    setNext('');
    setConfirm('');
    setError('');
  };
  const chooseDelay = (value: number) => {
    setMinutes(value);
    void store.putSetting(autoLockSetting, value);
  };
  const submit = async (event: Event) => {
    event.preventDefault();
    if (working) return;
    if (mode === 'change') {
      if (next.length < 8) return setError(t('reglages.coffre.err.min8Nouveau'));
      if (next !== confirm) return setError(t('reglages.coffre.err.confirmation'));
    }
    setWorking(true);
    setError('');
    try {
      if (mode === 'change') {
        if (await vault.changePassword(current, next)) close();
        else setError(t('reglages.coffre.err.mdpActuel'));
      } else if (mode === 'recovery-add') {
        const made = await vault.generateRecoveryCode(current);
        if (made) {
          onHasCode(true);
          close();
          setCode(made);
        } else {
          setError(t('reglages.coffre.err.mdp'));
        }
      } else if (mode === 'recovery-remove') {
        if (await vault.removeRecoveryCode()) onHasCode(false);
        close();
      }
    } catch {
      setError(t(mode === 'change' ? 'reglages.coffre.err.changement'
               : mode === 'recovery-add' ? 'reglages.coffre.err.generation' : 'reglages.coffre.err.suppression'));
    }
    setWorking(false);
  };

  const busyKey = mode === 'recovery-add' ? 'reglages.coffre.occupe.generation'
                : mode === 'recovery-remove' ? 'reglages.coffre.occupe.suppression' : 'reglages.coffre.occupe.chiffrement';
  const buttonKey = mode === 'change' ? 'reglages.coffre.bouton.changer'
                  : mode === 'recovery-add' ? 'reglages.coffre.bouton.generer' : 'reglages.coffre.bouton.supprimerCode';
  return (
    <section class="section" data-visite="reglages-verrouillage">
      <h2 class="heading">{t('reglages.coffre.titre')}</h2>
      {code && <RecoverySheet code={code} onClose={() => setCode(null)} />}
      {mode === 'none' ? (
        <>
          <p class="success">{t('reglages.coffre.actif')}</p>
          <div class="row">
            <button type="button" onClick={() => setMode('change')}>{t('reglages.coffre.changerMdp')}</button>
          </div>
          <div class="row">
            {hasCode ? (
              <>
                <span><Icon kind="key" /> {t('reglages.coffre.codeConfigure')}</span>
                <button type="button" onClick={() => setMode('recovery-add')}>{t('reglages.coffre.regenerer')}</button>
                <button type="button" class="danger" onClick={() => setMode('recovery-remove')}>{t('reglages.coffre.supprimer')}</button>
              </>
            ) : (
              <>
                <span><Icon kind="warning" /> {t('reglages.coffre.sansCode')}</span>
                <button type="button" onClick={() => setMode('recovery-add')}>{t('reglages.coffre.genererCode')}</button>
              </>
            )}
          </div>
          <div class="row">
            <label for="lock-delay">{t('reglages.coffre.verrouApres')}</label>
            <select id="lock-delay" value={String(minutes)} onChange={(e) => chooseDelay(Number(e.currentTarget.value))}>
              {lockChoices.map((n) => (
                <option key={n} value={String(n)}>{n === 0 ? t('reglages.coffre.jamais') : t('reglages.coffre.minutes', { n })}</option>
              ))}
            </select>
            <span>{t('reglages.coffre.inactivite')}</span>
          </div>
        </>
      ) : (
        <form class="form" onSubmit={submit}>
          {mode === 'recovery-add' && (
            <p>{t('reglages.coffre.genererExplique')}{hasCode ? ` ${t('reglages.coffre.regenererRemplace')}` : ''}</p>
          )}
          {mode === 'recovery-remove' && <p class="warning"><Runs k="reglages.coffre.supprimerAvert" /></p>}
          {mode !== 'recovery-remove' && (
            <input type="password" autoFocus autoComplete="current-password" placeholder={t('reglages.coffre.mdpActuel')}
                   aria-label={t('reglages.coffre.mdpActuel')} value={current} onInput={(e) => setCurrent(e.currentTarget.value)} />
          )}
          {mode === 'change' && (
            <>
              <input type="password" autoComplete="new-password" placeholder={t('reglages.coffre.nouveauMdpMin8')}
                     aria-label={t('reglages.coffre.nouveauMdpMin8Aria')} value={next}
                     onInput={(e) => setNext(e.currentTarget.value)} />
              <StrengthMeter password={next} />
              <input type="password" autoComplete="new-password" placeholder={t('reglages.coffre.confirmer')}
                     aria-label={t('reglages.coffre.confirmerAria')} value={confirm}
                     onInput={(e) => setConfirm(e.currentTarget.value)} />
            </>
          )}
          {error && <p class="error" role="alert">{error}</p>}
          <div class="row">
            <button type="submit" class={mode === 'recovery-remove' ? 'danger' : 'primary'} disabled={working}>
              {working ? t(busyKey) : t(buttonKey)}
            </button>
            <button type="button" disabled={working} onClick={close}>{t('reglages.coffre.annuler')}</button>
          </div>
        </form>
      )}
    </section>
  );
}

export function Settings({ backupStatus, onBackupStatus, hasCode, onHasCode }:
    { backupStatus: BackupStatus | null; onBackupStatus(s: BackupStatus): void; hasCode: boolean; onHasCode(v: boolean): void }) {
  const t = useT();
  return (
    <div class="settings">
      <h1 class="title">{t('accueil.reglages')}</h1>
      <LanguageSection />
      <BackupSection status={backupStatus} onStatus={onBackupStatus} />
      <VaultSection hasCode={hasCode} onHasCode={onHasCode} />
      <section class="about">
        <h2 class="heading">{t('apropos.titre')}</h2>
        <p class="muted">{t('apropos.intro', { n: notices.length })}</p>
        <p class="muted">{t('apropos.reseau')}</p>
        <p class="small">{notices.map((n) => `${n.name} ${n.version} (${n.licence})`).join(' · ')}</p>
        <p class="small">
          <a href="THIRD-PARTY-LICENSES.md" target="_blank" rel="noopener">{t('apropos.voirTextes')}</a>
          {' — '}{t('apropos.version', { version: __VERSION__ })}
        </p>
        <p class="small">
          {t('marque.nom')} — <a href={t('marque.siteUrl')} target="_blank" rel="noopener">{t('marque.site')}</a><br />
          {t('marque.aide')} <a href={`mailto:${t('marque.contact')}`}>{t('marque.contact')}</a>
        </p>
      </section>
    </div>
  );
}
