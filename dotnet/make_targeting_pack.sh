#!/usr/bin/env bash
# Makes a stand-in for the WinForms targeting pack (Microsoft.WindowsDesktop.App.Ref),
# which the package source here does not serve, from the Windows Desktop runtime
# pack, which it does.
#   make_targeting_pack.sh <packs folder> <net8.0 | net10.0 | exact version>
#   make_targeting_pack.sh <extracted runtime pack folder> <packs folder>
# A framework name stands for the version this SDK expects for <name>-windows.
# The second form takes a runtime pack already in the package cache
# (microsoft.windowsdesktop.app.runtime.win-x64/<version>) and makes the pack
# of its version.
# The packs folder gets links to the SDK's own packs beside the stand-in, so
# that it can be the SDK's NetCoreTargetingPackRoot (dotnet/Directory.Build.props
# sets it from TavPacksRoot). The runtime pack comes through NuGet, into
# $NUGET_PACKAGES (source dotnet/env.sh first). Run again, it does nothing.
#
# What compiles against it is built against the runtime's implementation
# assemblies, not reference assemblies: fine for compiling, and it shows a
# package's shape, but it is not the build a Windows machine would make.
set -euo pipefail
fail() { echo "make_targeting_pack.sh: $*" >&2; exit 1; }
[ $# -eq 2 ] || fail "usage: make_targeting_pack.sh <packs folder> <net8.0 | net10.0 | version>"
command -v dotnet >/dev/null || fail "dotnet is not on PATH"
given_runtime=""
if [ -f "$1/data/RuntimeList.xml" ]; then
  given_runtime=$(cd "$1" && pwd) root=$2 wanted=$(basename "$given_runtime")
else
  root=$1 wanted=$2
  [ -n "${NUGET_PACKAGES:-}" ] || fail "NUGET_PACKAGES is not set: source dotnet/env.sh first"
fi

sdk_dir=$(dotnet --list-sdks | awk -v v="$(dotnet --version)" '$1 == v { gsub(/[][]/, "", $2); print $2 "/" v }')
[ -d "$sdk_dir" ] || fail "cannot find the folder of SDK $(dotnet --version)"
dotnet_root=$(cd "$sdk_dir/../.." && pwd)

version=$wanted
if [[ $wanted =~ ^net[0-9]+\.[0-9]+$ ]]; then
  # The item's attributes, one per line; the version follows the framework name.
  version=$(tr -s ' \t' '\n' <"$sdk_dir/Microsoft.NETCoreSdk.BundledVersions.props" |
    awk -v tfm="TargetFramework=\"$wanted\"" '
      /^Include="Microsoft.WindowsDesktop.App.WindowsForms"/ { inside = 1; matched = 0; next }
      inside && $0 == tfm { matched = 1 }
      inside && matched && /^TargetingPackVersion=/ { gsub(/TargetingPackVersion=|"/, ""); print; exit }
      /^\/>/ { inside = 0 }')
  [ -n "$version" ] || fail "this SDK names no WinForms targeting pack for $wanted"
fi
[[ $version =~ ^([0-9]+)\.([0-9]+)\.[0-9]+$ ]] || fail "'$version' is no version"
tfm=net${BASH_REMATCH[1]}.${BASH_REMATCH[2]}

mkdir -p "$root"
root=$(cd "$root" && pwd)
for pack in "$dotnet_root"/packs/*; do
  [ -e "$root/$(basename "$pack")" ] || ln -s "$pack" "$root/$(basename "$pack")"
done

pack=$root/Microsoft.WindowsDesktop.App.Ref/$version
stamp=$pack/.complete
if [ -f "$stamp" ] && [ -z "$(find -L "$pack/ref" -type l 2>/dev/null)" ]; then
  echo "$pack"
  exit 0
fi

runtime=${given_runtime:-$NUGET_PACKAGES/microsoft.windowsdesktop.app.runtime.win-x64/$version}
if [ ! -f "$runtime/data/RuntimeList.xml" ]; then
  download=$root/.download-$version
  mkdir -p "$download"
  cat >"$download/download.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>$tfm</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.WindowsDesktop.App.Runtime.win-x64" Version="[$version]" /></ItemGroup>
</Project>
PROJECT
  dotnet restore "$download/download.csproj" -p:TavPacksRoot= >"$download/restore.log" 2>&1 ||
    fail "Microsoft.WindowsDesktop.App.Runtime.win-x64 $version did not restore (log: $download/restore.log)"
  rm -rf "$download"
fi
[ -f "$runtime/data/RuntimeList.xml" ] || fail "$runtime has no data/RuntimeList.xml"

rm -rf "$pack"
mkdir -p "$pack/ref/$tfm" "$pack/data"
# The runtime list names each file with its versions; the targeting pack's list
# names the same managed files under ref/, each in the profiles it belongs to.
# Runtime packs before 10 carry no profiles: then every assembly that is not
# WPF's alone is WinForms'.
python3 - "$runtime" "$pack" "$tfm" <<'PY'
import os, re, sys
import xml.etree.ElementTree as ET
runtime, pack, tfm = sys.argv[1:]
wpf_only = re.compile(r'^(Presentation|ReachFramework$|System\.Printing$|System\.Xaml$|UIAutomation|WindowsBase$|'
                      r'DirectWriteForwarder$|WindowsFormsIntegration$|System\.Windows\.(Controls\.Ribbon|Input\.Manipulations|Presentation)$)')
source = ET.parse(os.path.join(runtime, 'data', 'RuntimeList.xml')).getroot()
target = ET.Element('FileList', {k: v for k, v in source.attrib.items()})
manifest = []
for f in source.findall('File'):
    name = os.path.basename(f.get('Path'))
    manifest.append('|'.join([name, 'Microsoft.WindowsDesktop.App.Ref', f.get('AssemblyVersion', ''), f.get('FileVersion', '')]))
    if f.get('Type') != 'Managed':
        continue
    assembly = f.get('AssemblyName')
    profile = f.get('Profile') or ('WPF' if wpf_only.match(assembly) else 'WindowsForms;WPF')
    attributes = {'Type': 'Managed', 'Path': f'ref/{tfm}/{name}', 'AssemblyName': assembly,
                  'PublicKeyToken': f.get('PublicKeyToken', ''), 'AssemblyVersion': f.get('AssemblyVersion', ''),
                  'FileVersion': f.get('FileVersion', ''), 'Profile': profile}
    ET.SubElement(target, 'File', attributes)
    os.symlink(os.path.join(runtime, f.get('Path')), os.path.join(pack, 'ref', tfm, name))
ET.indent(target)
ET.ElementTree(target).write(os.path.join(pack, 'data', 'FrameworkList.xml'), encoding='utf-8', xml_declaration=True)
with open(os.path.join(pack, 'data', 'PlatformManifest.txt'), 'w') as out:
    out.write('\n'.join(manifest) + '\n')
PY
touch "$stamp"
echo "$pack"
