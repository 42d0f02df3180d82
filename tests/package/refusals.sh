#!/usr/bin/env bash
# What must stop a package build with a message that names the cause:
#   refusals.sh <work folder> <i686 build> <launcher> <package_rows.exe>
# Each case breaks one thing in a copy of the build's package inputs.
set -uo pipefail
work=$1 build=$2 launcher=$3 rows_tool=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
make=$here/../../packaging/make_package.sh
rm -rf "$work"
mkdir -p "$work"
failures=0 passed=0

# A build folder with what make_package.sh reads, then the given change.
fake_build() {
  local dir=$work/$1
  mkdir -p "$dir/library" "$dir/package" "$dir/check_tool"
  cp "$build/library/tavlayer.ocx" "$dir/library/"
  cp "$build/check_tool/tavlayer-check.exe" "$dir/check_tool/"
  cp "$build/package/registry_rows.wxi" "$build/package/file_version.txt" "$dir/package/"
  echo "$dir"
}

# expect_refusal <name> <text the message must hold> <command...>
expect_refusal() {
  local name=$1 text=$2
  shift 2
  local out status
  out=$("$@" 2>&1 </dev/null)
  status=$?
  if [ $status -eq 0 ]; then
    echo "FAILED $name: succeeded"; failures=$((failures + 1))
  elif ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED $name: the message does not say '$text':"; sed 's/^/    /' <<<"$out"; failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

good=$(fake_build good)
no_library=$(fake_build no-library); rm "$no_library/library/tavlayer.ocx"
no_rows=$(fake_build no-rows); rm "$no_rows/package/registry_rows.wxi"
no_check_tool=$(fake_build no-check-tool); rm "$no_check_tool/check_tool/tavlayer-check.exe"
no_version=$(fake_build no-version); rm "$no_version/package/file_version.txt"
odd_version=$(fake_build odd-version); echo "7.0.14" >"$odd_version/package/file_version.txt"
other_version=$(fake_build other-version); echo "7.0.0.15" >"$other_version/package/file_version.txt"
bad_rows=$(fake_build bad-rows); echo '<Include><RegistryValue' >"$bad_rows/package/registry_rows.wxi"

expect_refusal "missing library" "tavlayer.ocx is missing" "$make" x86 "$no_library" - "$work/out.msi"
expect_refusal "missing rows" "registry_rows.wxi is missing" "$make" x86 "$no_rows" - "$work/out.msi"
expect_refusal "missing check tool" "tavlayer-check.exe is missing" "$make" x86 "$no_check_tool" - "$work/out.msi"
expect_refusal "missing file version" "file_version.txt is missing" "$make" x86 "$no_version" - "$work/out.msi"
expect_refusal "file version of three fields" "is no a.b.c.d" "$make" x86 "$odd_version" - "$work/out.msi"
expect_refusal "builds of two versions" "different file versions" "$make" x64 "$good" "$other_version" "$work/out.msi"
expect_refusal "missing 64-bit build" "tavlayer.ocx is missing" "$make" x64 "$good" "$no_library" "$work/out.msi"
expect_refusal "unreadable rows" "wixl failed" "$make" x86 "$bad_rows" - "$work/out.msi"
expect_refusal "unknown architecture" "x86 or x64" "$make" arm64 "$good" - "$work/out.msi"
expect_refusal "product version of two fields" "is no a.b.c" "$make" x86 "$good" - "$work/out.msi" --version 7.0
expect_refusal "missing source" "is missing" "$make" x86 "$good" - "$work/out.msi" --source "$work/none.wxs"
[ -e "$work/out.msi" ] && { echo "FAILED: a refused build left $work/out.msi"; failures=$((failures + 1)); }

# The build step itself, given no library file.
expect_refusal "rows of a missing library" "no such library file" \
  "$launcher" "$rows_tool" "$work/none.ocx" TavlayerOcx32 TAVLAYERDIR32 "$work/rows.wxi" "$work/version.txt"
[ -e "$work/rows.wxi" ] && { echo "FAILED: the build step wrote rows for a missing library"; failures=$((failures + 1)); }

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
