#!/usr/bin/env bash
# Without dotnet on PATH, and in a build configured without it, a .NET test
# must say it was not run and exit 77 (ctest's skipped), never pass.
#   skips_without_dotnet.sh <with_dotnet.sh>
set -euo pipefail
with_dotnet=$1
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
# Only what with_dotnet.sh itself needs: no dotnet among them.
for tool in bash dirname env; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
passed=0 failed=0
expect_skip() {  # expect_skip <what> <PATH> <configured dotnet> <reason>
  local output status=0
  output=$(PATH=$2 "$with_dotnet" "$tools/home" "$3" /bin/true 2>&1) || status=$?
  if [ "$status" -eq 77 ] && [[ $output == "not run: $4"* ]]; then
    echo "ok: $1"; passed=$((passed + 1))
  else
    echo "FAILED: $1: exit $status, said: $output"; failed=$((failed + 1))
  fi
}
expect_skip "no dotnet on PATH" "$tools" /usr/bin/dotnet "dotnet is not on PATH"
if command -v dotnet >/dev/null; then
  expect_skip "a build configured without dotnet" "$PATH" TAV_DOTNET-NOTFOUND "this build was configured without dotnet"
  expect_skip "a build configured with nothing" "$PATH" "" "this build was configured without dotnet"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
