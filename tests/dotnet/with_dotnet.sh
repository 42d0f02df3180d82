#!/usr/bin/env bash
# Runs one .NET test with the build's .NET caches, or says why it cannot and
# exits 77, which ctest counts as skipped: a test that did not run is never
# a pass.
#   with_dotnet.sh <.NET home> <dotnet the build found, or empty> <test script> <arguments...>
set -euo pipefail
home=$1 configured=$2
shift 2
if ! command -v dotnet >/dev/null; then
  echo "not run: dotnet is not on PATH"
  exit 77
fi
case $configured in
  ""|*NOTFOUND)
    echo "not run: this build was configured without dotnet (configure it again to build the interop packages)"
    exit 77 ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=dotnet/env.sh
source "$root/dotnet/env.sh" "$home"
exec "$@"
