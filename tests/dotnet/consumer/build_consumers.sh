#!/usr/bin/env bash
# Two clean SDK-style projects take the interop packages from a folder feed
# and build with dotnet build, with no library registered: a WinForms form
# (win-x64) on tavlayer.Interop.WinForms, and a 32-bit console program (net48
# and net10.0, win-x86) on tavlayer.Interop. The form builds against the
# stand-in WinForms targeting pack (dotnet/make_targeting_pack.sh), so this
# shows the packages' shape and what a project needs to use them, not a
# Windows build.
#   build_consumers.sh <feed> <file_version.txt> <global.json> <out folder>
# The packages are restored into a folder of the out folder's own, with the
# shared cache only as a fallback: a rebuilt package keeps its version, and
# a copy in the shared cache would be used instead of it.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: build_consumers.sh <feed> <file_version.txt> <global.json> <out>" >&2; exit 2; }
feed=$1 version_file=$2 global=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
version=$("$root/dotnet/package_version.sh" "$version_file")
feed=$(cd "$feed" && pwd)
passed=0 failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp -r "$here/winforms" "$here/console" "$global" "$out/"
sed -i "s/@VERSION@/$version/" "$out"/*/*.csproj
cat >"$out/NuGet.config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <packageSources>
    <add key="tavlayer" value="$feed" />
  </packageSources>
</configuration>
CONFIG
# What the project needs here and not on Windows: the stand-in WinForms pack.
"$root/dotnet/make_targeting_pack.sh" "$TAV_PACKS_ROOT" net8.0 >/dev/null
cat >"$out/Directory.Build.props" <<PROPS
<Project>
  <PropertyGroup>
    <NetCoreTargetingPackRoot>$TAV_PACKS_ROOT</NetCoreTargetingPackRoot>
    <RestorePackagesPath>$out/packages</RestorePackagesPath>
    <RestoreAdditionalProjectFallbackFolders>$NUGET_PACKAGES</RestoreAdditionalProjectFallbackFolders>
  </PropertyGroup>
</Project>
PROPS

# The file the package holds for <framework folder>, against what the build put in <bin>.
same_as_packaged() {  # same_as_packaged <package id> <framework folder> <dll> <built file>
  local packaged
  packaged=$(mktemp)
  unzip -p "$feed/$1.$version.nupkg" "lib/$2/$3" >"$packaged" 2>/dev/null || true
  if [ -s "$packaged" ] && cmp -s "$packaged" "$4"; then pass "$4 is $1's lib/$2/$3"
  else fail "$4 is not the packaged lib/$2/$3 of $1 $version"; fi
  rm -f "$packaged"
}

build() {  # build <project folder> <project file>
  if (cd "$out/$1" && dotnet build "$2" -c Release --nologo -v:q >"$out/$1/build.log" 2>&1); then
    pass "$1 consumer builds"
  else
    fail "$1 consumer does not build:"; sed 's/^/  /' "$out/$1/build.log"
  fi
}

build winforms EnrolForm.csproj
bin=$out/winforms/bin/Release/net8.0-windows/win-x64
same_as_packaged tavlayer.Interop.WinForms net8.0-windows7.0 tavlayer.Interop.WinForms.dll "$bin/tavlayer.Interop.WinForms.dll"
same_as_packaged tavlayer.Interop net8.0 tavlayer.Interop.dll "$bin/tavlayer.Interop.dll"

build console Serial.csproj
same_as_packaged tavlayer.Interop net48 tavlayer.Interop.dll "$out/console/bin/Release/net48/win-x86/tavlayer.Interop.dll"
same_as_packaged tavlayer.Interop net8.0 tavlayer.Interop.dll "$out/console/bin/Release/net10.0/win-x86/tavlayer.Interop.dll"
# The 32-bit program is a 32-bit PE (its apphost too).
if objdump -f "$out/console/bin/Release/net10.0/win-x86/Serial.exe" 2>/dev/null | grep -q 'file format pei-i386'; then
  pass "the console consumer's apphost is 32-bit"
else
  fail "the console consumer's apphost is not a 32-bit program"
fi

[ -d "$out/packages/tavlayer.interop/$version" ] && [ -d "$out/packages/tavlayer.interop.winforms/$version" ] &&
  pass "both packages restored from the folder feed" || fail "the packages were not restored from $feed"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
