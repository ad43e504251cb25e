#!/usr/bin/env bash
# Makes locales for the tests in a private folder that LOCPATH then names, so a
# machine needs only the locale sources (Debian package "locales"), not the
# locales generated system-wide: make-test-locale.sh <folder> <name.charmap>...
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"
for name in "$@"; do
  [ -f "$dir/$name/LC_NUMERIC" ] && continue
  lang=${name%%.*}
  charmap=${name#*.}
  if [ ! -e "/usr/share/i18n/locales/$lang" ]; then
    echo "No locale source for $lang: install the Debian package locales (tools/install-deps.sh)." >&2
    exit 1
  fi
  # localedef exits with 1 for mere warnings; the made locale is what counts.
  localedef -i "$lang" -f "$charmap" "$dir/$name" || true
  if [ ! -f "$dir/$name/LC_NUMERIC" ]; then
    echo "localedef could not make $name in $dir" >&2
    exit 1
  fi
done
