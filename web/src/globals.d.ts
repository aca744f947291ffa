// Set by the build (scripts/build.mjs) from the project's version.
declare const __VERSION__: string;
