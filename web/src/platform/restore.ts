// "Restaurer une sauvegarde…": the core's restore flow, run again with each
// answer the person gives (its questions are asked here, asynchronously),
// the decryption done with Web Crypto, and the new dossier saved in the
// store. Every rule and text of the flow is the core's.

import type { Core } from '../core';
import type { DossierStore } from './store';
import type { Vault } from './vault';
import { VaultError } from './vault';

export interface RestoreQuestions {
  confirm(question: string): Promise<boolean>;
  password(message: string): Promise<string | null>;
}

export interface RestoreOutcome {
  restored: boolean;
  message: string;  // for the restore line; empty when there is nothing to say
}

function randomFraction(): number {
  return globalThis.crypto.getRandomValues(new Uint32Array(1))[0] / 4294967296;
}

export async function restoreBackup(text: string, core: Core, vault: Vault, store: Pick<DossierStore, 'saveDossier'>,
                                    ask: RestoreQuestions): Promise<RestoreOutcome> {
  const answers: { confirms: boolean[]; plain?: string; decryptFailure?: string; fraction: number; time: string } = {
    confirms: [], fraction: randomFraction(), time: new Date().toISOString() };
  for (;;) {
    const step = core.restoreStep(text, answers);
    if (step.ask === 'confirm') {
      answers.confirms.push(await ask.confirm(step.question ?? ''));
    } else if (step.ask === 'decrypt') {
      try {
        answers.plain = await vault.openEncryptedFile(step.wrapper ?? {},
                                                      () => ask.password(core.t('accueil.restaurer.motDePasse')));
      } catch (error) {
        answers.decryptFailure = error instanceof VaultError ? core.t(error.key) : String(error);
      }
    } else {
      for (const line of step.console ?? []) console.warn(line);
      if (!step.record) return { restored: false, message: step.message ?? '' };
      try {
        await store.saveDossier(step.record);
      } catch (error) {
        console.warn(`Restauration impossible : ${String(error)}`);
        return { restored: false, message: core.t('accueil.restaurer.illisible') };
      }
      return { restored: true, message: step.message ?? '' };
    }
  }
}
