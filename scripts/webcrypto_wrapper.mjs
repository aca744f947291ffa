// An independent Web Crypto implementation of the vault's file formats, for
// checking that genogramme-cli and a browser read each other's files.
//
//   node scripts/webcrypto_wrapper.mjs seal PASSWORD [ITERATIONS] < export.json > wrapper.json
//   node scripts/webcrypto_wrapper.mjs seal-v1 PASSWORD [ITERATIONS] < export.json > wrapper.json
//   node scripts/webcrypto_wrapper.mjs open PASSWORD < wrapper.json
//   node scripts/webcrypto_wrapper.mjs vault-v1 PASSWORD ITERATIONS < records.json
//       (a version-1 vault: {"config": …, "records": [sealed records]})
//
// With RANDOM_HEX set, random bytes are taken from it in order instead of
// the system's generator, so that an output can be compared byte for byte.
// Needs Node 20 (globalThis.crypto.subtle).

const subtle = globalThis.crypto.subtle;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

let fixed = process.env.RANDOM_HEX ? Buffer.from(process.env.RANDOM_HEX, 'hex') : null;
function randomBytes(n) {
  if (!fixed) return globalThis.crypto.getRandomValues(new Uint8Array(n));
  if (fixed.length < n) throw new Error('RANDOM_HEX is too short');
  const out = new Uint8Array(fixed.subarray(0, n));
  fixed = fixed.subarray(n);
  return out;
}

const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const unb64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));

async function deriveKey(secret, saltB64, iterations) {
  const material = await subtle.importKey('raw', encoder.encode(secret), 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey({name: 'PBKDF2', hash: 'SHA-256', salt: unb64(saltB64), iterations}, material,
                          {name: 'AES-GCM', length: 256}, false, ['encrypt', 'decrypt']);
}

async function encryptText(key, text) {
  const iv = randomBytes(12);
  const data = await subtle.encrypt({name: 'AES-GCM', iv}, key, encoder.encode(text));
  return {iv: b64(iv), data: b64(new Uint8Array(data))};
}

async function decryptText(key, pair) {
  const plain = await subtle.decrypt({name: 'AES-GCM', iv: unb64(pair.iv)}, key, unb64(pair.data));
  return decoder.decode(plain);
}

async function wrapMasterKey(secret, rawKey, iterations) {
  const salt = b64(randomBytes(16));
  const kek = await deriveKey(secret, salt, iterations);
  return {salt, wrapped: await encryptText(kek, b64(rawKey))};
}

async function readStdin() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  return Buffer.concat(chunks).toString('utf8');
}

const [command, password, iterationsText] = process.argv.slice(2);
const iterations = Number(iterationsText ?? 600000);

if (command === 'seal') {
  const text = await readStdin();
  const raw = randomBytes(32);
  const masterKey = await subtle.importKey('raw', raw, 'AES-GCM', false, ['encrypt', 'decrypt']);
  const entry = await wrapMasterKey(password, raw, iterations);
  const {iv, data} = await encryptText(masterKey, text);
  const wrapper = {app: 'genogramme', vault: 2, kdf: {iterations}, password: entry, iv, data};
  process.stdout.write(JSON.stringify(wrapper, null, 2));
} else if (command === 'seal-v1') {
  const text = await readStdin();
  const salt = b64(randomBytes(16));
  const key = await deriveKey(password, salt, iterations);
  const {iv, data} = await encryptText(key, text);
  process.stdout.write(JSON.stringify({app: 'genogramme', vault: 1, kdf: {salt, iterations}, iv, data}, null, 2));
} else if (command === 'open') {
  const wrapper = JSON.parse(await readStdin());
  const count = Number(wrapper.kdf.iterations);
  let key;
  if (wrapper.vault === 2) {
    const kek = await deriveKey(password, wrapper.password.salt, count);
    const raw = unb64(await decryptText(kek, wrapper.password.wrapped));
    key = await subtle.importKey('raw', raw, 'AES-GCM', false, ['decrypt']);
  } else {
    key = await deriveKey(password, wrapper.kdf.salt, count);
  }
  process.stdout.write(await decryptText(key, wrapper));
} else if (command === 'vault-v1') {
  const records = JSON.parse(await readStdin());
  const salt = b64(randomBytes(16));
  const key = await deriveKey(password, salt, iterations);
  const verifier = await encryptText(key, 'genogramme-verifier');
  const sealed = [];
  for (const record of records) {
    const {iv, data} = await encryptText(key, JSON.stringify(record));
    sealed.push({id: record.id, updatedAt: record.updatedAt, vault: 1, iv, data});
  }
  process.stdout.write(JSON.stringify({config: {salt, iterations, verifier}, records: sealed}, null, 2));
} else {
  process.stderr.write('usage: webcrypto_wrapper.mjs seal|seal-v1|open|vault-v1 PASSWORD [ITERATIONS]\n');
  process.exit(2);
}
