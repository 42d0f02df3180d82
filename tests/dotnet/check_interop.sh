#!/usr/bin/env bash
# The interop packages' assemblies against the built library's type library:
# typelib_dump reads tavlayer.ocx's type library under Wine, interop_check
# reads the assemblies out of the packages and compares.
#   check_interop.sh <launcher> <typelib_dump.exe> <tavlayer.ocx> <interop_check.dll> <feed> <file_version.txt> <out folder>
set -euo pipefail
[ $# -eq 7 ] || { echo "usage: check_interop.sh <launcher> <typelib_dump.exe> <tavlayer.ocx> <interop_check.dll> <feed> <file_version.txt> <out>" >&2; exit 2; }
launcher=$1 dumper=$2 library=$3 checker=$4 feed=$5 version_file=$6 out=$7
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$("$root/dotnet/package_version.sh" "$version_file")
for f in "$checker" "$feed/tavlayer.Interop.$version.nupkg" "$feed/tavlayer.Interop.WinForms.$version.nupkg"; do
  [ -f "$f" ] || { echo "FAILED: $f is missing (the build makes it)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
(source "$(dirname "${BASH_SOURCE[0]}")/../../dotnet/outer_tmpdir.sh" && "$launcher" "$dumper" "$library" "$out/type_library.txt" </dev/null)
dotnet "$checker" "$out/type_library.txt" "$feed/tavlayer.Interop.$version.nupkg" \
  "$feed/tavlayer.Interop.WinForms.$version.nupkg" "$out"
