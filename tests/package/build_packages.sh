#!/usr/bin/env bash
# The packages the package tests install, built from this build's library:
#   build_packages.sh <x86|x64> <i686 build> <x86_64 build> <out folder>
# tavlayer.msi (this version) and a rebuild of it, the versions just below and
# above it, and two host products that carry the same components.
set -euo pipefail
arch=$1 build32=$2 build64=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
make=$here/../../packaging/make_package.sh
rm -rf "$out"
mkdir -p "$out"
IFS=. read -r major minor _ build <"$build32/package/file_version.txt" || true
build=${build%$'\r'}
[ -n "${build:-}" ] || { echo "build_packages.sh: $build32/package/file_version.txt holds no version" >&2; exit 1; }

package() { "$make" "$arch" "$build32" "$build64" "$out/$1" "${@:2}" >/dev/null; }
package tavlayer.msi
package tavlayer-rebuild.msi
package tavlayer-older.msi --version "$major.$minor.$((build - 1))"
package tavlayer-newer.msi --version "$major.$minor.$((build + 1))"
package host-a.msi --source "$here/host_product.wxs" --upgrade-code "{6C7E2B0A-51D4-4F0B-9E57-0B6A2F1C3D41}" -D HostName=host-a
package host-b.msi --source "$here/host_product.wxs" --upgrade-code "{0E8F4C93-7A26-4C55-B1D8-5F3E9A60B872}" -D HostName=host-b
ls "$out"
