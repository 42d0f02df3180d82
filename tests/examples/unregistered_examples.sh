#!/usr/bin/env bash
# The examples on a machine where the controls are not registered: each says
# it cannot create RegTav, with the reason, and exits with a failure status
# (instead of printing nothing, hanging, or hosting something else).
#   unregistered_examples.sh <work folder> <script_host.exe> <examples folder> <C++ example> [<Pascal example>]
set -uo pipefail
folder=$1 host=$2 examples=$3 cpp=$4 pascal=${5:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_prefix.sh"
private_prefix "$folder"

passed=0 failed=0
# expect <what> <pattern of the output> <program> [arguments...]
expect() {
  local what=$1 pattern=$2 output status
  shift 2
  output=$(timeout 60 "$launch" "$@" </dev/null 2>&1)
  status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && grep -Eq "$pattern" <<<"$output"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s: status %s, output:\n%s\n' "$what" "$status" "$output"
  fi
}

expect "VBScript" '^Cannot create tavlayer\.RegTav: .+\(error -?[0-9]+, 0x[0-9A-F]+\)' "$host" //nologo "$examples/enrol_verify.vbs"
expect "JScript" '^Cannot create tavlayer\.RegTav: .*\(0x[0-9A-F]{8}\)' "$host" //nologo "$examples/enrol_verify.js"
expect "C++" '^Creating tavlayer\.RegTav failed: 0x800401F3' "$cpp"
if [ -n "$pascal" ]; then
  expect "Lazarus" '^Cannot create tavlayer\.RegTav: .*\(0x800401F3\)' "$pascal"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
