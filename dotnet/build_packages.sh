#!/usr/bin/env bash
# Builds the two interop packages, tavlayer.Interop and tavlayer.Interop.WinForms,
# from the C# sources the build wrote, versioned with the library.
#   build_packages.sh <C# sources folder> <file_version.txt> <feed folder> <work folder> <.NET home>
# file_version.txt holds the library's file version (7.0.0.14); the packages
# take it without its third field (7.0.14), as the installer packages do.
# The .NET home holds every cache (dotnet/env.sh); TAV_DOTNET_HOME overrides it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "build_packages.sh: $*" >&2; exit 1; }
[ $# -eq 5 ] || fail "usage: build_packages.sh <C# sources> <file_version.txt> <feed> <work> <.NET home>"
sources=$1 version_file=$2 feed=$3 work=$4
# shellcheck source=dotnet/env.sh
source "$here/env.sh" "$5"
command -v dotnet >/dev/null || fail "dotnet is not on PATH"
for f in tavlayer.Interop.cs tavlayer.Interop.WinForms.cs; do [ -f "$sources/$f" ] || fail "$sources/$f is missing"; done
version=$("$here/package_version.sh" "$version_file")
file_version=$(tr -d '\r\n' <"$version_file")

"$here/make_targeting_pack.sh" "$TAV_PACKS_ROOT" net8.0 >/dev/null
mkdir -p "$feed" "$work"
sources=$(cd "$sources" && pwd) feed=$(cd "$feed" && pwd) work=$(cd "$work" && pwd)
rm -f "$feed"/tavlayer.Interop.*.nupkg
properties=(-c Release --nologo -v:q -p:TavGeneratedDir="$sources" -p:TavWork="$work" -p:TavPacksRoot="$TAV_PACKS_ROOT"
            -p:Version="$version" -p:FileVersion="$file_version" -p:AssemblyVersion="$file_version")
for project in interop/tavlayer.Interop.csproj winforms/tavlayer.Interop.WinForms.csproj; do
  dotnet pack "$here/$project" -o "$feed" "${properties[@]}" >"$work/pack-$(basename "$project" .csproj).log" 2>&1 ||
    { cat "$work/pack-$(basename "$project" .csproj).log" >&2; fail "dotnet pack $project failed"; }
done
for id in tavlayer.Interop tavlayer.Interop.WinForms; do
  [ -f "$feed/$id.$version.nupkg" ] || fail "$feed/$id.$version.nupkg was not made"
done
echo "$feed/tavlayer.Interop.$version.nupkg"
echo "$feed/tavlayer.Interop.WinForms.$version.nupkg"
