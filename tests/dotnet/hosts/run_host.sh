#!/usr/bin/env bash
# Runs a published .NET host under Wine; it prints its checks and "N passed,
# N failed" last.
#   run_host.sh <launcher> <program> [<README.md> <sample file>]
# With a README and a sample file, the README's C# block of the .NET section
# must be the sample file, line for line, before the program runs.
set -euo pipefail
launcher=$1 program=$2
if [ ! -f "$program" ]; then
  echo "not run: $program was not published (the 32-bit build makes the interop packages it needs)"
  exit 77
fi
if [ $# -eq 4 ]; then
  shown=$(awk '/^### C# \(WinForms, tavlayer.Interop.WinForms\)/ { inside = 1 } inside && /^```csharp/ { code = 1; next }
               code && /^```/ { exit } code { print }' "$3")
  if [ "$shown" != "$(cat "$4")" ]; then
    echo "FAILED: the README's C# sample is not $4:"
    diff <(printf '%s\n' "$shown") "$4" || true
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "ok: the README's C# sample is $(basename "$4")"
fi
# mscoree must stay enabled: Wine's loader needs it to map IL-only assemblies.
export WINEDLLOVERRIDES="mshtml="
# The prefix's running server, not a second one (see dotnet/env.sh).
source "$(dirname "${BASH_SOURCE[0]}")/../../../dotnet/outer_tmpdir.sh"
exec "$launcher" "$program"
