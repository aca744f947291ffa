// The dossier store of the browser: IndexedDB "genogramme-db", version 3,
// with the stores "patients" (key path "id"), "settings" and "state". Every
// record written passes through the vault's sealing and every record read
// through its unsealing. Each operation opens the database and runs one
// transaction; what a record says of itself (the list, new records) comes
// from the core.

import type { Core, DossierEntry, Identity } from '../core';
import type { SettingsAccess, StoredRecord, Vault } from './vault';

export const databaseName = 'genogramme-db';
export const databaseVersion = 3;

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function committed(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('transaction aborted'));
  });
}

export function openDatabase(factory: IDBFactory = globalThis.indexedDB): Promise<IDBDatabase> {
  const open = factory.open(databaseName, databaseVersion);
  open.onupgradeneeded = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('state')) db.createObjectStore('state');
    if (!db.objectStoreNames.contains('patients')) db.createObjectStore('patients', { keyPath: 'id' });
    if (!db.objectStoreNames.contains('settings')) db.createObjectStore('settings');
  };
  return request(open);
}

async function write(storeName: string, work: (store: IDBObjectStore) => void): Promise<void> {
  const db = await openDatabase();
  try {
    const tx = db.transaction(storeName, 'readwrite');
    work(tx.objectStore(storeName));
    await committed(tx);
  } finally {
    db.close();
  }
}

async function read<T>(storeName: string, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openDatabase();
  try {
    return await request(work(db.transaction(storeName, 'readonly').objectStore(storeName)));
  } finally {
    db.close();
  }
}

export const settings: SettingsAccess & { remove(key: string): Promise<void> } = {
  get: (key) => read('settings', (s) => s.get(key)),
  put: (key, value) => write('settings', (s) => void s.put(value, key)),
  remove: (key) => write('settings', (s) => void s.delete(key)),
};

// 0 to 1, uniform, from the browser's secure generator.
function randomFraction(): number {
  const [high, low] = globalThis.crypto.getRandomValues(new Uint32Array(2));
  return ((high >>> 5) * 67108864 + (low >>> 6)) / 9007199254740992;
}

export class DossierStore {
  constructor(private readonly core: Core, private readonly vault: Vault) {}

  async listDossiers(initials: boolean): Promise<DossierEntry[]> {
    const stored = (await read('patients', (s) => s.getAll())) as StoredRecord[];
    const rows = [];
    for (const record of stored) {
      let plain: StoredRecord | undefined;
      try {
        plain = await this.vault.unsealRecord(record);
      } catch {
        plain = undefined;
      }
      const updatedAt = typeof record.updatedAt === 'string' ? record.updatedAt : '';
      rows.push({ key: String(record.id ?? ''), record: plain ?? null, updatedAt });
    }
    return this.core.dossierList(rows, initials);
  }

  async readDossier(id: string): Promise<StoredRecord | undefined> {
    return this.vault.unsealRecord((await read('patients', (s) => s.get(id))) as StoredRecord | undefined);
  }

  async readAllDossiers(): Promise<StoredRecord[]> {
    const stored = (await read('patients', (s) => s.getAll())) as StoredRecord[];
    const plain = [];
    for (const record of stored) plain.push((await this.vault.unsealRecord(record)) as StoredRecord);
    return plain;
  }

  async createDossier(identity: Identity): Promise<StoredRecord> {
    const record = this.core.newDossierRecord(identity, randomFraction(), new Date().toISOString());
    const sealed = await this.vault.sealRecord(record);
    await write('patients', (s) => void s.put(sealed));
    return record;
  }

  async saveDossier(record: StoredRecord): Promise<StoredRecord> {
    const stamped = { ...record, updatedAt: new Date().toISOString() };
    const sealed = await this.vault.sealRecord(stamped);
    await write('patients', (s) => void s.put(sealed));
    return stamped;
  }

  getSetting(key: string): Promise<unknown> {
    return settings.get(key);
  }

  putSetting(key: string, value: unknown): Promise<void> {
    return settings.put(key, value);
  }

  deleteDossier(id: string): Promise<void> {
    return write('patients', (s) => void s.delete(id));
  }
}
