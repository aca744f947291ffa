// The home screen: the dossier list with its cards, the new-dossier form,
// deletion, the initials switch, the paused-backup notice, the notation card
// and the settings panel.

import { useEffect, useRef, useState } from 'preact/hooks';
import { ConfirmDialog, PasswordDialog, Runs } from '../kit/widgets';
import { restoreBackup } from '../platform/restore';
import { useServices, useT } from '../kit/context';
import type { DossierEntry } from '../core';
import type { BackupStatus } from '../platform/backupFolder';
import { Settings } from './Settings';
import { Icon } from '../kit/icons';

const initialsSetting = 'accueil-initiales';

// "Ouvrir le dossier de {nom}" with only the name on screen: the rest is read
// out, so that what a voice-control user sees is part of the button's name.
function OpenLabel({ name }: { name: string }) {
  const t = useT();
  const marker = '\u0000';
  const [before, after = ''] = t('accueil.dossiers.ouvrir', { nom: marker }).split(marker);
  return (
    <span class="heading">
      <span class="sr-only">{before}</span>{name}<span class="sr-only">{after}</span>
    </span>
  );
}

export function Home({ onOpen, onLock }: { onOpen(id: string): void; onLock(): void }) {
  const t = useT();
  const { core, store, vault, backup, language } = useServices();
  const [list, setList] = useState<DossierEntry[] | null>(null);
  const [listError, setListError] = useState('');
  const [initials, setInitials] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [identity, setIdentity] = useState({ firstName: '', lastName: '', birthDate: '' });
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState('');
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [question, setQuestion] = useState<{ text: string; id: string } | null>(null);
  const [backupStatus, setBackupStatus] = useState<BackupStatus | null>(null);
  const [hasCode, setHasCode] = useState(false);
  const [restoreError, setRestoreError] = useState('');
  const [prompt, setPrompt] = useState<{ kind: 'confirm' | 'password'; text: string; answer(v: unknown): void } | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const readList = async (withInitials = initials) => {
    try {
      setList(await store.listDossiers(withInitials));
      setListError('');
    } catch (error) {
      console.error(error);
      setList((current) => current ?? []);
      setListError(t('accueil.erreurListe'));
    }
  };

  useEffect(() => {
    void (async () => {
      const stored = await store.getSetting(initialsSetting).catch(() => false);
      setInitials(stored === true);
      await readList(stored === true);
    })();
    void navigator.storage?.persist?.().catch((error: unknown) => console.warn(`persistance-refusee: ${String(error)}`));
    void backup.status().then(setBackupStatus);
    void vault.hasRecoveryCode().then(setHasCode, () => setHasCode(false));
  }, []);

  // Names on the cards follow the language ("Sans nom") and the switch.
  useEffect(() => {
    if (list) void readList();
  }, [language, initials]);

  if (!list) return <div class="screen centre muted">{t('accueil.chargement')}</div>;

  const toggleInitials = () => {
    const next = !initials;
    setInitials(next);
    store.putSetting(initialsSetting, next).catch((error: unknown) => console.warn(`reglage-initiales: ${String(error)}`));
  };
  const create = async (event: Event) => {
    event.preventDefault();
    if (creating) return;
    setCreating(true);
    try {
      const record = await store.createDossier(identity);
      setIdentity({ firstName: '', lastName: '', birthDate: '' });
      setFormOpen(false);
      onOpen(String(record.id));
    } catch (error) {
      setCreateError(t('accueil.form.echec'));
      console.warn(`creation-dossier: ${String(error)}`);
    }
    setCreating(false);
  };
  const ask = <T,>(kind: 'confirm' | 'password', text: string) =>
    new Promise<T>((resolve) => setPrompt({ kind, text, answer: (v) => { setPrompt(null); resolve(v as T); } }));
  const restore = async (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const file = input.files?.[0];
    // Reset, so that the same file can be chosen again.
    input.value = '';
    if (!file) return;
    setRestoreError('');
    let text: string;
    try {
      text = await file.text();
    } catch {
      setRestoreError(t('accueil.restaurer.illisible'));
      return;
    }
    const outcome = await restoreBackup(text, core, vault, store, {
      confirm: (question) => ask<boolean>('confirm', question),
      password: (message) => ask<string | null>('password', message),
    });
    setRestoreError(outcome.message);
    if (outcome.restored) await readList();
  };
  const askDelete = (entry: DossierEntry) => {
    const sansNom = t('notation.sansNom');
    const text = entry.illisible ? t('accueil.dossiers.illisible.confirme')
               : t('accueil.dossiers.confirmeSuppression', { nom: entry.name === sansNom ? t('accueil.dossiers.ceDossier') : entry.name ?? '' });
    setQuestion({ text, id: entry.id });
  };
  const answer = async (yes: boolean) => {
    const id = question?.id;
    setQuestion(null);
    if (yes && id) {
      await store.deleteDossier(id);
      await readList();
    }
  };

  return (
    <div class="screen home">
      <header class="home-head">
        <div>
          <div class="brand">{t('marque.nom')}</div>
          <h1 class="title">{t('marque.produit')}</h1>
          <span class="pill"><Icon kind="lock" size={12} /> {t('accueil.local')}</span>
        </div>
        <nav class="row">
          <button type="button" class="quiet" title={t('accueil.verrouiller.aide')} onClick={onLock}>
            <Icon kind="lock" /> {t('accueil.verrouiller')}
          </button>
          <button type="button" class="quiet" aria-pressed={settingsOpen} data-visite="accueil-reglages"
                  title={t('accueil.reglages.aide')} onClick={() => setSettingsOpen(!settingsOpen)}>
            {t('accueil.reglages')}
          </button>
          <button type="button" class="primary" data-visite="accueil-nouveau-dossier"
                  onClick={() => { setSettingsOpen(false); setFormOpen(settingsOpen ? true : !formOpen); }}>
            {t('accueil.nouveauDossier')}
          </button>
        </nav>
      </header>
      <main class="home-body">
        {settingsOpen ? (
          <Settings backupStatus={backupStatus} onBackupStatus={setBackupStatus} hasCode={hasCode} onHasCode={setHasCode} />
        ) : (
          <>
            {backupStatus?.state === 'needs-permission' && (
              <div class="banner" role="status">
                {t('accueil.sauvegardeEnPause', { dossier: backupStatus.folderName })}
                <button type="button" onClick={() => void backup.reauthorise().then(setBackupStatus)}>
                  {t('reglages.sauvegarde.reactiver')}
                </button>
              </div>
            )}
            {formOpen && (
              <form class="card form" data-visite="accueil-formulaire" onSubmit={create}>
                <div class="row">
                  <label class="field">{t('accueil.form.prenom')}
                    <input autoFocus value={identity.firstName}
                           onInput={(e) => setIdentity({ ...identity, firstName: e.currentTarget.value })} />
                  </label>
                  <label class="field">{t('accueil.form.nom')}
                    <input value={identity.lastName}
                           onInput={(e) => setIdentity({ ...identity, lastName: e.currentTarget.value })} />
                  </label>
                </div>
                <label class="field">{t('accueil.form.naissance')}
                  <input placeholder={t('dates.exemple.naissance')} value={identity.birthDate}
                         onInput={(e) => setIdentity({ ...identity, birthDate: e.currentTarget.value })} />
                </label>
                {core.needsFormatWarning(identity.birthDate) && <p class="warning">{t('dates.formatInconnu')}</p>}
                {createError && <p class="error" role="alert">{createError}</p>}
                <div class="row">
                  <button type="submit" class="primary" disabled={creating}>{t('accueil.form.creer')}</button>
                  <button type="button" onClick={() => { setFormOpen(false); setIdentity({ firstName: '', lastName: '', birthDate: '' }); }}>
                    {t('accueil.form.annuler')}
                  </button>
                </div>
              </form>
            )}
            <section>
              <div class="row list-head">
                <h2 class="heading">{t('accueil.dossiers.titre')}{list.length > 0 ? ` · ${list.length}` : ''}</h2>
                <span class="row">
                <button type="button" class="quiet" data-visite="accueil-restaurer" title={t('accueil.restaurer.aide')}
                        onClick={() => picker.current?.click()}>
                  {t('accueil.restaurer')}
                </button>
                <input ref={picker} type="file" accept="application/json,.json" hidden onChange={(e) => void restore(e)} />
                <button type="button" class="quiet" aria-pressed={initials} aria-label={t('accueil.initiales.bouton')}
                        title={t('accueil.initiales.aide')} onClick={toggleInitials}>
                  <Icon kind={initials ? 'eye-crossed' : 'eye'} /> {t('accueil.initiales.court')}
                </button>
                </span>
              </div>
              {restoreError && <p class="error" role="status">{restoreError}</p>}
              {listError && <p class="error">{listError}</p>}
              {list.length === 0 && !formOpen && !listError ? (
                <p class="muted"><Runs k="accueil.dossiers.vide" /></p>
              ) : (
                <ul class="cards">
                  {list.map((entry) => (
                    <li key={entry.id} class="card-row">
                      {entry.illisible ? (
                        <div class="card dossier unreadable">
                          <span class="badge warn" aria-hidden="true">!</span>
                          <div>
                            <div class="heading">{t('accueil.dossiers.illisible.titre')}</div>
                            <div class="small">{t('accueil.dossiers.illisible.detail')}</div>
                          </div>
                        </div>
                      ) : (
                        <button type="button" class="card dossier" onClick={() => onOpen(entry.id)}
                                aria-describedby={`birth-${entry.id}`}>
                          <span class="badge" aria-hidden="true">{entry.badge}</span>
                          <span>
                            <OpenLabel name={entry.name ?? ''} /><br />
                            {/* Told as the button's description: its name is the label around the name shown. */}
                            <span id={`birth-${entry.id}`} class="small" aria-hidden="true">{entry.birth}</span>
                          </span>
                        </button>
                      )}
                      {(() => {
                        const label = entry.illisible ? t('accueil.dossiers.illisible.supprimer')
                                    : t('accueil.dossiers.supprimer', { nom: entry.name ?? '' });
                        return (
                          <button type="button" class="quiet bin" aria-label={label} title={label}
                                  onClick={() => askDelete(entry)}><Icon kind="bin" /></button>
                        );
                      })()}
                    </li>
                  ))}
                </ul>
              )}
            </section>
            <section class="card notation">
              <h2 class="heading">{t('accueil.notation.titre')}</h2>
              <p class="muted">{t('accueil.notation.intro')}</p>
              <p><Runs k="accueil.notation.manuel" /><br /><span class="small">{t('accueil.notation.manuel.detail')}</span></p>
              <p><Runs k="accueil.notation.bowen" /><br /><span class="small">{t('accueil.notation.bowen.detail')}</span></p>
              <p class="small"><Runs k="accueil.notation.ajouts" /></p>
            </section>
          </>
        )}
      </main>
      {question && <ConfirmDialog question={question.text} onAnswer={(yes) => void answer(yes)} />}
      {prompt?.kind === 'confirm' && <ConfirmDialog question={prompt.text} onAnswer={prompt.answer} />}
      {prompt?.kind === 'password' && <PasswordDialog message={prompt.text} onAnswer={prompt.answer} />}
    </div>
  );
}
