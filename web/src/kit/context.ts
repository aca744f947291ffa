import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Core, Params } from '../core';
import type { DossierStore } from '../platform/store';
import type { Vault } from '../platform/vault';
import type { BackupFolder } from '../platform/backupFolder';

// What every screen reaches: the core (texts and rules) and the page's own
// platform. `language` is part of it so that a change redraws every screen.
export interface Services {
  core: Core;
  vault: Vault;
  store: DossierStore;
  backup: BackupFolder;
  language: string;
  setLanguage(code: string): void;
}

export const ServicesContext = createContext<Services | null>(null);

export function useServices(): Services {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('no services');
  return services;
}

export function useT(): (key: string, params?: Params) => string {
  const { core } = useServices();
  return (key, params) => core.t(key, params);
}
