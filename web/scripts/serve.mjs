// A static server for the built site on 127.0.0.1 only, for a person to open
// and install the page, and for the walk tests.
//
//   node scripts/serve.mjs [PORT]        (default 8034; 0 picks a free port)

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.md': 'text/markdown; charset=utf-8', '.map': 'application/json',
};

export function serve(root, port = 8034) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

// Started as a program (not when a test imports it).
if (process.argv[1]?.endsWith('serve.mjs')) {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
  const server = await serve(root, Number(process.argv[2] ?? 8034));
  console.log(`Génogramme: http://127.0.0.1:${server.address().port}/  (Ctrl+C to stop)`);
}
