#!/usr/bin/env bash
# Publishes one .NET host program of this folder, self-contained and
# multi-file, against the interop packages of a folder feed.
#   publish_host.sh <project file> <feed> <file_version.txt> <out folder> <work folder> <.NET home> [-p:Name=value...]
# The 32-bit build makes the packages. When the feed has none (that build has
# not run, or ran without dotnet), nothing is published and the test reports
# itself not run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
[ $# -ge 6 ] || { echo "usage: publish_host.sh <project> <feed> <file_version.txt> <out> <work> <.NET home> [-p:...]" >&2; exit 2; }
project=$1 feed=$2 version_file=$3 out=$4 work=$5
# shellcheck source=dotnet/env.sh
source "$root/dotnet/env.sh" "$6"
shift 6
name=$(basename "$out")
rm -rf "$out"
if [ ! -f "$version_file" ] || ! ls "$feed"/tavlayer.Interop.*.nupkg >/dev/null 2>&1; then
  echo "publish_host.sh: no interop packages in $feed (the 32-bit build makes them): $name not published"
  exit 0
fi
version=$("$root/dotnet/package_version.sh" "$version_file")
feed=$(cd "$feed" && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
# One publish at a time: the programs of a build are published in parallel,
# and they share the stand-in pack (made below if missing) and the restore
# folder (whose tavlayer packages each publish replaces).
exec 9>"$work/publish.lock"
flock 9
# The stand-in WinForms targeting pack of the hosts' runtime. Making it also
# brings that runtime's Windows Desktop pack into the shared cache, where the
# restore finds it: with DisableTransitiveFrameworkReferenceDownloads set (as
# dotnet/Directory.Build.props does), the restore does not fetch that pack.
"$root/dotnet/make_targeting_pack.sh" "$TAV_PACKS_ROOT" "$(tr -d '\r\n' <"$here/runtime_version.txt")" >/dev/null
# A rebuilt package keeps its version: never take an older copy of it. The
# runtime's files are hard links to the package folder's, not copies: each
# program carries a whole runtime.
rm -rf "$work/packages/tavlayer.interop" "$work/packages/tavlayer.interop.winforms"
log=$work/publish-$name.log
if ! dotnet publish "$project" -c Release --nologo -v:q -o "$out" \
    -p:TavInteropVersion="$version" -p:TavWork="$work/$name" -p:TavPacksRoot="$TAV_PACKS_ROOT" \
    -p:RestoreAdditionalProjectSources="$feed" -p:RestorePackagesPath="$work/packages" \
    -p:RestoreAdditionalProjectFallbackFolders="$NUGET_PACKAGES" \
    -p:CreateHardLinksForCopyFilesToOutputDirectoryIfPossible=true -p:CreateHardLinksForPublishFilesIfPossible=true \
    -p:CreateHardLinksForCopyLocalIfPossible=true "$@" >"$log" 2>&1; then
  cat "$log" >&2
  rm -rf "$out"
  echo "publish_host.sh: dotnet publish $name failed" >&2
  exit 1
fi
