// The open-source libraries the page is built from, in a fixed order; their
// licence texts are served beside the page (THIRD-PARTY-LICENSES.md).
export const notices = [
  { name: 'Preact', version: '11', licence: 'MIT' },
  { name: 'nlohmann/json', version: '3.11', licence: 'MIT' },
  { name: 'Emscripten (libc++, musl)', version: '3.1.6', licence: 'MIT' },
];
