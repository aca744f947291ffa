// The vault in the browser: Web Crypto (PBKDF2-SHA256, AES-256-GCM) with the
// same configuration, sealed-record and export-wrapper formats as the
// desktop, so that a file written on one opens on the other. The password is
// stored nowhere; the dossiers are sealed under a random master key that is
// kept only wrapped, under the password and optionally a recovery code.

export const creationIterations = 600_000;
const recoveryAlphabet = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const configKey = 'vault-config';

export interface CipherPair {
  iv: string;
  data: string;
}
export interface WrappedKey {
  salt: string;
  wrapped: CipherPair;
}
export interface VaultConfig {
  version: 2;
  iterations: number;
  password: WrappedKey;
  recovery: WrappedKey | null;
}
export type StoredRecord = Record<string, unknown>;

export interface SettingsAccess {
  get(key: string): Promise<unknown>;
  put(key: string, value: unknown): Promise<void>;
}

// What the setup needs of the dossier store: every record in plain form, and
// a save that seals (through this vault) and stamps each one.
export interface Resealing {
  readAllDossiers(): Promise<StoredRecord[]>;
  saveDossier(record: StoredRecord): Promise<unknown>;
}

// A failure the program raises itself, named by its catalogue key.
export class VaultError extends Error {
  constructor(readonly key: string) {
    super(key);
  }
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const subtle = () => globalThis.crypto.subtle;

export type Bytes = Uint8Array<ArrayBuffer>;

export function randomBytes(n: number): Bytes {
  return globalThis.crypto.getRandomValues(new Uint8Array(n));
}

// In pieces of 32,768 bytes, so that a whole dossier is encoded without one
// oversized conversion.
export function toBase64(bytes: Bytes): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 32768) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 32768));
  }
  return btoa(binary);
}

export function fromBase64(text: string): Bytes {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) out[i] = binary.charCodeAt(i);
  return out;
}

export async function deriveKey(secret: string, salt: string, iterations: number): Promise<CryptoKey> {
  const material = await subtle().importKey('raw', encoder.encode(secret), 'PBKDF2', false, ['deriveKey']);
  return subtle().deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt: fromBase64(salt), iterations }, material,
                            { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

export async function encryptText(key: CryptoKey, text: string): Promise<CipherPair> {
  const iv = randomBytes(12);
  const data = await subtle().encrypt({ name: 'AES-GCM', iv }, key, encoder.encode(text));
  return { iv: toBase64(iv), data: toBase64(new Uint8Array(data)) };
}

export async function decryptText(key: CryptoKey, pair: CipherPair): Promise<string> {
  const plain = await subtle().decrypt({ name: 'AES-GCM', iv: fromBase64(pair.iv) }, key, fromBase64(pair.data));
  return decoder.decode(plain);
}

const newSalt = () => toBase64(randomBytes(16));

async function wrapMasterKey(secret: string, raw: Bytes, iterations: number): Promise<WrappedKey> {
  const salt = newSalt();
  return { salt, wrapped: await encryptText(await deriveKey(secret, salt, iterations), toBase64(raw)) };
}

// The raw master key, or null when the secret does not open the entry.
async function unwrapMasterKey(secret: string, entry: WrappedKey, iterations: number): Promise<Bytes | null> {
  try {
    const raw = fromBase64(await decryptText(await deriveKey(secret, entry.salt, iterations), entry.wrapped));
    return raw.length === 32 ? raw : null;
  } catch {
    return null;
  }
}

const importMasterKey = (raw: Bytes) =>
  subtle().importKey('raw', raw, 'AES-GCM', false, ['encrypt', 'decrypt']);

// 30 symbols of Crockford's alphabet, one per random byte (its low 5 bits),
// in six groups of five.
export function newRecoveryCode(bytes: Uint8Array = randomBytes(30)): string {
  const symbols = Array.from(bytes.subarray(0, 30), (b) => recoveryAlphabet[b & 0x1f]);
  const groups: string[] = [];
  for (let i = 0; i < 30; i += 5) groups.push(symbols.slice(i, i + 5).join(''));
  return groups.join('-');
}

// Upper case, I and L read as 1, O as 0, everything outside the alphabet dropped.
export function normaliseRecoveryCode(typed: string): string {
  return Array.from(typed.toUpperCase())
    .map((c) => (c === 'I' || c === 'L' ? '1' : c === 'O' ? '0' : c))
    .filter((c) => recoveryAlphabet.includes(c))
    .join('');
}

function isConfigV2(value: unknown): value is VaultConfig {
  return typeof value === 'object' && value !== null && (value as { version?: unknown }).version === 2;
}

export function isEncryptedWrapper(value: unknown): boolean {
  if (typeof value !== 'object' || value === null) return false;
  const w = value as { vault?: unknown; data?: unknown };
  return (w.vault === 1 || w.vault === 2) && typeof w.data === 'string';
}

export class Vault {
  private masterKey: CryptoKey | null = null;
  private config: VaultConfig | null = null;
  private lockedFlag = false;

  constructor(private readonly settings: SettingsAccess, private readonly iterations = creationIterations) {}

  // The stored configuration, or null (a failed read counts as none and
  // leaves the locked flag as it was).
  async readConfig(): Promise<unknown> {
    let stored: unknown;
    try {
      stored = await this.settings.get(configKey);
    } catch {
      return null;
    }
    this.lockedFlag = stored != null && this.masterKey === null;
    return stored ?? null;
  }

  async isConfigured(): Promise<boolean> {
    return (await this.readConfig()) !== null;
  }
  async hasRecoveryCode(): Promise<boolean> {
    const stored = await this.readConfig();
    return isConfigV2(stored) && stored.recovery != null;
  }
  isUnlocked(): boolean {
    return this.masterKey !== null;
  }
  lock(): void {
    this.masterKey = null;
    this.config = null;
    this.lockedFlag = true;
  }

  private async hold(raw: Bytes, config: VaultConfig): Promise<void> {
    this.masterKey = await importMasterKey(raw);
    this.config = config;
    this.lockedFlag = false;
    raw.fill(0);
  }

  // The recovery code shown once, or null.
  async setup(password: string, withRecovery: boolean, store: Resealing): Promise<string | null> {
    const records = await store.readAllDossiers();
    const raw = randomBytes(32);
    const code = withRecovery ? newRecoveryCode() : null;
    const config: VaultConfig = {
      version: 2,
      iterations: this.iterations,
      password: await wrapMasterKey(password, raw, this.iterations),
      recovery: code ? await wrapMasterKey(normaliseRecoveryCode(code), raw, this.iterations) : null,
    };
    await this.settings.put(configKey, config);
    await this.hold(raw, config);
    for (const record of records) await store.saveDossier(record);
    return code;
  }

  async unlock(password: string): Promise<boolean> {
    const stored = await this.readConfig();
    // Only this program's own browser vaults exist here, all of version 2.
    if (!isConfigV2(stored)) return false;
    const raw = await unwrapMasterKey(password, stored.password, stored.iterations);
    if (!raw) return false;
    await this.hold(raw, stored);
    return true;
  }

  async resetPasswordWithRecoveryCode(code: string, next: string): Promise<boolean> {
    const stored = await this.readConfig();
    if (!isConfigV2(stored) || !stored.recovery) return false;
    const raw = await unwrapMasterKey(normaliseRecoveryCode(code), stored.recovery, stored.iterations);
    if (!raw) return false;
    const config: VaultConfig = { ...stored, password: await wrapMasterKey(next, raw, stored.iterations) };
    await this.settings.put(configKey, config);
    await this.hold(raw, config);
    return true;
  }

  async changePassword(current: string, next: string): Promise<boolean> {
    const stored = await this.readConfig();
    if (!isConfigV2(stored)) return false;
    const raw = await unwrapMasterKey(current, stored.password, stored.iterations);
    if (!raw) return false;
    const config: VaultConfig = { ...stored, password: await wrapMasterKey(next, raw, stored.iterations) };
    await this.settings.put(configKey, config);
    await this.hold(raw, config);
    return true;
  }

  async generateRecoveryCode(password: string): Promise<string | null> {
    const stored = await this.readConfig();
    if (!isConfigV2(stored)) return null;
    const raw = await unwrapMasterKey(password, stored.password, stored.iterations);
    if (!raw) return null;
    const code = newRecoveryCode();
    const config: VaultConfig = {
      ...stored, recovery: await wrapMasterKey(normaliseRecoveryCode(code), raw, stored.iterations) };
    raw.fill(0);
    await this.settings.put(configKey, config);
    if (this.masterKey) this.config = config;
    return code;
  }

  async testRecoveryCode(code: string): Promise<boolean> {
    const stored = await this.readConfig();
    if (!isConfigV2(stored) || !stored.recovery) return false;
    const raw = await unwrapMasterKey(normaliseRecoveryCode(code), stored.recovery, stored.iterations);
    raw?.fill(0);
    return raw !== null;
  }

  async removeRecoveryCode(): Promise<boolean> {
    const stored = await this.readConfig();
    if (!isConfigV2(stored) || !stored.recovery) return false;
    const config: VaultConfig = { ...stored, recovery: null };
    await this.settings.put(configKey, config);
    if (this.masterKey) this.config = config;
    return true;
  }

  async sealRecord(record: StoredRecord): Promise<StoredRecord> {
    if (this.masterKey) {
      const { iv, data } = await encryptText(this.masterKey, JSON.stringify(record));
      return { id: record.id, updatedAt: record.updatedAt, vault: 1, iv, data };
    }
    if (this.lockedFlag) throw new VaultError('coffre.err.ecritureVerrouillee');
    return record;
  }

  async unsealRecord(stored: StoredRecord | undefined): Promise<StoredRecord | undefined> {
    if (!stored || stored.vault !== 1) return stored;
    if (!this.masterKey) throw new VaultError('coffre.err.dossierChiffre');
    return JSON.parse(await decryptText(this.masterKey, stored as unknown as CipherPair)) as StoredRecord;
  }

  async sealExport(text: string): Promise<string> {
    if (this.masterKey && this.config) {
      const { iv, data } = await encryptText(this.masterKey, text);
      const wrapper: Record<string, unknown> = {
        app: 'genogramme', vault: 2, kdf: { iterations: this.config.iterations }, password: this.config.password, iv, data };
      if (this.config.recovery) wrapper.recovery = this.config.recovery;
      return JSON.stringify(wrapper, null, 2);
    }
    if (this.lockedFlag) throw new VaultError('coffre.err.exportVerrouille');
    return text;
  }

  // The plain text sealed in a wrapper: first with this vault's own key, then
  // with the password the prompt gives.
  async openEncryptedFile(wrapper: Record<string, unknown>, askPassword: () => Promise<string | null>): Promise<string> {
    const pair = wrapper as unknown as CipherPair;
    if (this.masterKey) {
      try {
        return await decryptText(this.masterKey, pair);
      } catch {
        // Sealed elsewhere: the password decides.
      }
    }
    const password = await askPassword();
    if (!password) throw new VaultError('coffre.err.importChiffre');
    const kdf = (wrapper.kdf ?? {}) as { iterations?: unknown; salt?: unknown };
    const count = typeof kdf.iterations === 'string' && kdf.iterations.trim() !== '' ? Number(kdf.iterations)
                : typeof kdf.iterations === 'number' ? kdf.iterations : NaN;
    if (!Number.isInteger(count) || count < 1 || count > 2_000_000) throw new VaultError('coffre.err.dechiffrement');
    try {
      let key: CryptoKey;
      if (wrapper.vault === 2) {
        const raw = await unwrapMasterKey(password, wrapper.password as WrappedKey, count);
        if (!raw) throw new Error('wrong password');
        key = await importMasterKey(raw);
      } else {
        key = await deriveKey(password, String(kdf.salt), count);
      }
      return await decryptText(key, pair);
    } catch {
      throw new VaultError('coffre.err.dechiffrement');
    }
  }
}
