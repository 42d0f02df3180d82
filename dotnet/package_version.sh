#!/usr/bin/env bash
# Prints the interop packages' version for the library's file_version.txt:
# the file version without its third field (7.0.0.14 -> 7.0.14), as the
# installer packages take it.
#   package_version.sh <file_version.txt>
set -euo pipefail
[ -f "${1:-}" ] || { echo "package_version.sh: ${1:-file_version.txt} is missing: the build writes it with the library" >&2; exit 1; }
file_version=$(tr -d '\r\n' <"$1")
[[ $file_version =~ ^([0-9]+)\.([0-9]+)\.[0-9]+\.([0-9]+)$ ]] ||
  { echo "package_version.sh: the library's file version '$file_version' is no a.b.c.d" >&2; exit 1; }
echo "${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.${BASH_REMATCH[3]}"
