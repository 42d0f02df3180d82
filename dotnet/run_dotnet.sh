#!/usr/bin/env bash
# Runs dotnet with every cache under the given .NET home (dotnet/env.sh).
#   run_dotnet.sh <.NET home> <dotnet arguments...>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 2 ] || { echo "usage: run_dotnet.sh <.NET home> <dotnet arguments...>" >&2; exit 2; }
# shellcheck source=dotnet/env.sh
source "$here/env.sh" "$1"
shift
exec dotnet "$@"
