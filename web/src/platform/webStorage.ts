// The Web Storage keys of the program. Every access is guarded: a browser
// that refuses storage (private mode, a policy) must not stop the page.

export const keys = {
  language: 'genogramme-langue',
  terms: 'genogramme-cgv-acceptees',
  welcomeSeen: 'genogramme-bienvenue-vue',
  journal: 'genogramme-journal-erreurs',
  legacy: 'genogram-app-data',
} as const;

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function storage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// The text under a key; undefined when storage cannot be read at all.
export function readKey(key: string, store = storage()): string | null | undefined {
  try {
    return store ? store.getItem(key) : undefined;
  } catch {
    return undefined;
  }
}

// False when the write failed.
export function writeKey(key: string, value: string, store = storage()): boolean {
  try {
    if (!store) return false;
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export const currentTermsVersion = 2;

// Terms are pending unless the stored record is a JSON object whose version,
// read as a number, is a whole number of at least the current version.
// Unreadable storage also leaves them pending.
export function termsPending(stored: string | null | undefined): boolean {
  if (!stored) return true;
  let record: unknown;
  try {
    record = JSON.parse(stored);
  } catch {
    return true;
  }
  if (typeof record !== 'object' || record === null || Array.isArray(record)) return true;
  const version = Number((record as { version?: unknown }).version);
  if (!Number.isInteger(version) || version < 1) return true;
  return version < currentTermsVersion;
}

export function acceptanceRecord(now: Date): string {
  return JSON.stringify({ version: currentTermsVersion, le: now.toISOString() });
}
