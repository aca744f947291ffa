#!/usr/bin/env bash
# Renders the hicolor PNG sizes of the application icon from its SVG
# drawings: the small sizes from the ones drawn on a 16 and a 24 pixel grid,
# so that their edges fall on whole pixels. Needs rsvg-convert
# (Debian package librsvg2-bin). The PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 24 32 48 64 128 256 512; do
  source=genogramme.svg
  ((size == 16 || size == 32)) && source=genogramme-16.svg
  ((size == 24 || size == 48)) && source=genogramme-24.svg
  rsvg-convert --width "$size" --height "$size" --output "png/genogramme-$size.png" "$source"
done
