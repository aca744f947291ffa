// The application root: which one screen fills the window (terms, loading,
// vault setup, lock, home, dossier), the automatic lock, the language.

import { useEffect, useMemo, useState } from 'preact/hooks';
import { ServicesContext, type Services } from './kit/context';
import type { Core } from './core';
import { watchInactivity } from './platform/autoLock';
import { BackupFolder } from './platform/backupFolder';
import { DossierStore, settings } from './platform/store';
import { Vault } from './platform/vault';
import { acceptanceRecord, keys, readKey, termsPending, writeKey } from './platform/webStorage';
import { Terms } from './screens/Terms';
import { VaultSetup } from './screens/VaultSetup';
import { Lock } from './screens/Lock';
import { Home } from './screens/Home';
import { DossierView } from './screens/DossierView';
import { autoLockSetting } from './screens/Settings';

type VaultState = 'checking' | 'setup' | 'locked' | 'open';

export function App({ core, vault }: { core: Core; vault: Vault }) {
  const [language, setLanguageState] = useState(core.language());
  const [pending, setPending] = useState(() => termsPending(readKey(keys.terms)));
  const [vaultState, setVaultState] = useState<VaultState>('checking');
  const [openId, setOpenId] = useState<string | null>(null);
  const [minutes, setMinutes] = useState<unknown>(15);

  const services: Services = useMemo(() => {
    const store = new DossierStore(core, vault);
    return {
      core, vault, store, backup: new BackupFolder(settings), language,
      setLanguage: (code: string) => {
        if (core.setLanguage(code)) writeKey(keys.language, code);
        document.documentElement.lang = core.language();
        setLanguageState(core.language());
      },
    };
  }, [core, vault, language]);

  useEffect(() => {
    vault.isConfigured().then(
      (configured) => setVaultState(!configured ? 'setup' : vault.isUnlocked() ? 'open' : 'locked'),
      () => setVaultState('setup'));
    settings.get(autoLockSetting).then((value) => { if (value != null) setMinutes(value); }, () => {});
  }, []);

  const lock = () => {
    vault.lock();
    setOpenId(null);
    setVaultState('locked');
  };
  useEffect(() => watchInactivity(vaultState === 'open' && vault.isUnlocked(), minutes, lock), [vaultState, minutes]);

  const t = (key: string) => core.t(key);
  let screen;
  if (pending) {
    screen = <Terms onAccept={() => { writeKey(keys.terms, acceptanceRecord(new Date())); setPending(false); }} />;
  } else if (vaultState === 'checking') {
    screen = <div class="screen centre muted">{t('commun.chargement')}</div>;
  } else if (vaultState === 'setup') {
    screen = <VaultSetup onReady={() => setVaultState('open')} />;
  } else if (vaultState === 'locked') {
    screen = <Lock onUnlocked={() => setVaultState('open')} />;
  } else if (openId) {
    screen = <DossierView id={openId} onBack={() => setOpenId(null)} />;
  } else {
    screen = <Home onOpen={setOpenId} onLock={lock} />;
  }
  return <ServicesContext.Provider value={services}>{screen}</ServicesContext.Provider>;
}
