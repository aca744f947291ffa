// The few pictograms of the shell, drawn as lines rather than taken from a
// font: the fonts of a clinic's computer cannot be counted on for emoji.

export type Pictogram = 'lock' | 'key' | 'bin' | 'eye' | 'eye-crossed' | 'warning';

const paths: Record<Pictogram, string> = {
  lock: 'M6 10V7a6 6 0 0 1 12 0v3 M4.5 10h15v11h-15z M12 14v3',
  key: 'M14.5 9.5a4.5 4.5 0 1 1-9 0a4.5 4.5 0 0 1 9 0z M13.2 12.7L21 20.5 M17.5 17l2-2 M15.5 15l2-2',
  bin: 'M4 7h16 M9 7V4.5h6V7 M6 7l1 13h10l1-13 M10 11v6 M14 11v6',
  eye: 'M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z M12 9a3 3 0 1 0 0 6a3 3 0 0 0 0-6z',
  'eye-crossed': 'M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z M12 9a3 3 0 1 0 0 6a3 3 0 0 0 0-6z M4 20L20 4',
  warning: 'M12 3L22 20H2z M12 9v5 M12 16.5v1',
};

export function Icon({ kind, size = 16 }: { kind: Pictogram; size?: number }) {
  return (
    <svg class="icon" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false"
         fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <path d={paths[kind]} />
    </svg>
  );
}
