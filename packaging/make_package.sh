#!/usr/bin/env bash
# Builds one Windows Installer package of tavlayer with wixl and msibuild.
#   make_package.sh <x86|x64> <i686 build> <x86_64 build> <out.msi> [options]
#     --version X.Y.Z     the product version (default: the library's file
#                         version without its third field, 7.0.0.14 -> 7.0.14)
#     --source FILE.wxs   another product that includes tavlayer_files.wxi
#     --upgrade-code GUID that product's UpgradeCode, for a source that takes
#                         it as a variable (tavlayer.wxs names its own)
#     -D NAME=VALUE       passed on to wixl
# The x86 package needs only the i686 build ('-' for the other).
# The ProductCode is derived from the UpgradeCode, the version and the
# architecture, so a rebuild of one version is the same product and every
# version or architecture is a product of its own.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "make_package.sh: $*" >&2; exit 1; }

[ $# -ge 4 ] || fail "usage: make_package.sh <x86|x64> <i686 build> <x86_64 build> <out.msi> [options]"
arch=$1 build32=$2 build64=$3 out=$4
shift 4
version="" source=$here/tavlayer.wxs upgrade_code="" defines=()
while [ $# -gt 0 ]; do
  case $1 in
    --version) version=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --upgrade-code) upgrade_code=$2; shift 2 ;;
    -D) defines+=(-D "$2"); shift 2 ;;
    *) fail "unknown option $1" ;;
  esac
done
case $arch in x86|x64) ;; *) fail "the architecture is x86 or x64, not $arch" ;; esac
[ -f "$source" ] || fail "$source is missing"
if [ -z "$upgrade_code" ]; then
  upgrade_code=$(sed -n 's/.*UpgradeCode="\({[0-9A-Fa-f-]*}\)".*/\1/p' "$source" | head -1)
  [ -n "$upgrade_code" ] || fail "$source names no UpgradeCode: give --upgrade-code"
fi

# What one build contributes: the library, its registry rows, its file version,
# the check tool.
need() { [ -f "$1" ] || fail "$1 is missing: $2"; }
part() {
  local dir=$1
  need "$dir/library/tavlayer.ocx" "build the library first (./tav build)"
  need "$dir/package/registry_rows.wxi" "the build writes it with the library"
  need "$dir/package/file_version.txt" "the build writes it with the library"
  need "$dir/check_tool/tavlayer-check.exe" "build the check tool first (./tav package)"
}
# wixl finds files only by relative names: the inputs are linked into a
# staging folder under fixed names and wixl runs there.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
stage_part() {
  mkdir -p "$stage/$2"
  ln -s "$(realpath "$1/library/tavlayer.ocx")" "$stage/$2/tavlayer.ocx"
  ln -s "$(realpath "$1/package/registry_rows.wxi")" "$stage/$2/registry_rows.wxi"
  ln -s "$(realpath "$1/check_tool/tavlayer-check.exe")" "$stage/$2/tavlayer-check.exe"
}
part "$build32"
stage_part "$build32" x86
file_version=$(tr -d '\r\n' <"$build32/package/file_version.txt")
wixl_arch=x86
vars=(-D Arch="$arch" -D Library32=x86/tavlayer.ocx -D Rows32=x86/registry_rows.wxi -D Check32=x86/tavlayer-check.exe)
if [ "$arch" = x64 ]; then
  part "$build64"
  stage_part "$build64" x64
  [ "$(tr -d '\r\n' <"$build64/package/file_version.txt")" = "$file_version" ] ||
    fail "the two builds carry different file versions"
  wixl_arch=x64
  vars+=(-D Library64=x64/tavlayer.ocx -D Rows64=x64/registry_rows.wxi -D Check64=x64/tavlayer-check.exe)
fi
[[ $file_version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the library's file version '$file_version' is no a.b.c.d"
if [ -z "$version" ]; then
  IFS=. read -r major minor _ build <<<"$file_version"
  version=$major.$minor.$build
fi
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the product version '$version' is no a.b.c"

product_code=$(python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2] + " " + sys.argv[3])).upper())' \
  "$upgrade_code" "$version" "$arch")

mkdir -p "$(dirname "$out")"
out=$(realpath "$out")
source=$(realpath "$source")
rm -f "$out"
(cd "$stage" && wixl -a "$wixl_arch" -I "$here" -I . -o "$out" -D Version="$version" -D ProductCode="$product_code" \
  -D UpgradeCode="$upgrade_code" "${vars[@]}" "${defines[@]}" "$source") 2> >(grep -v '^$' >&2) ||
  { rm -f "$out"; fail "wixl failed on $source"; }

# From here on a failure leaves no package behind.
drop() { rm -f "$out"; fail "$@"; }

# What wixl leaves to do: its HKMU root (4) installs nothing, the installer's
# own "machine or user" root is -1; and it writes no file versions.
queries=("UPDATE Registry SET Root = -1 WHERE Root = 4"
         "UPDATE File SET Version = '$file_version' WHERE File = 'TavlayerOcx32'"
         "UPDATE File SET Version = '$file_version' WHERE File = 'TavlayerCheck32'")
[ "$arch" = x64 ] && queries+=("UPDATE File SET Version = '$file_version' WHERE File = 'TavlayerOcx64'"
                               "UPDATE File SET Version = '$file_version' WHERE File = 'TavlayerCheck64'")
# Wine's launch conditions refuse a downgrade silently (return value 0, no
# message); an error action right after the search for related products
# fails the install with the downgrade message under every installer.
downgrade_message=$(msiinfo export "$out" LaunchCondition |
  awk -F'\t' '$1 == "NOT WIX_DOWNGRADE_DETECTED" { print $2 }' | tr -d '\r')
if [ -n "$downgrade_message" ]; then
  [[ $downgrade_message != *"'"* ]] || drop "the downgrade message may not hold a quote"
  queries+=("INSERT INTO CustomAction (Action, Type, Target) VALUES ('RefuseDowngrade', 19, '$downgrade_message')")
  for table in InstallExecuteSequence InstallUISequence; do
    queries+=("INSERT INTO $table (Action, Condition, Sequence) VALUES ('RefuseDowngrade', 'WIX_DOWNGRADE_DETECTED', 26)")
  done
fi
for q in "${queries[@]}"; do msibuild "$out" -q "$q" || drop "msibuild could not run: $q"; done

# Check what was set rather than trust it.
msiinfo export "$out" Registry | awk -F'\t' 'NR > 3 && $2 == 4 { bad = 1 } END { exit bad }' ||
  drop "$out still has registry rows of wixl's root 4"
[ "$(msiinfo export "$out" File | awk -F'\t' 'NR > 3 && $1 ~ /^Tavlayer(Ocx|Check)/ && $5 != "'"$file_version"'"' | wc -l)" = 0 ] ||
  drop "$out has a library or check tool file without version $file_version"
echo "$out: $version ($arch), product $product_code"
