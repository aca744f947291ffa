// Start-up: the core module, the language kept from the last visit, the
// vault, then the application root in #root.

import { render } from 'preact';
import { App } from './app';
import { loadCore, type ModuleFactory } from './core';
import { settings } from './platform/store';
import { Vault } from './platform/vault';
import { keys, readKey } from './platform/webStorage';

declare const createGenogramme: ModuleFactory;

async function start() {
  void navigator.storage?.persist?.().catch(() => {});
  const core = await loadCore(createGenogramme);
  const stored = readKey(keys.language);
  if (stored) core.setLanguage(stored);
  document.documentElement.lang = core.language();
  render(<App core={core} vault={new Vault(settings)} />, document.getElementById('root')!);
}

void start();
