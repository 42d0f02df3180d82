#!/usr/bin/env bash
# A Wine program that a .NET step starts must reach the prefix's running
# server: after dotnet/outer_tmpdir.sh, the temporary folder is the one that
# holds that server's socket (Wine looks for it in
# <temporary folder>/wine-*/server-<device>-<inode of the prefix>/). With
# dotnet/env.sh's own temporary folder, Wine would start a second server.
#   one_wine_server.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../dotnet/outer_tmpdir.sh"
server=server-$(printf '%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
# Other tests' folders come and go meanwhile: find may meet one that has
# gone, which is no verdict of this test.
found=$(find "${TMPDIR:-/tmp}" -maxdepth 3 -path "*/wine-*/$server/socket" -type s -print -quit 2>/dev/null || true)
if [ -n "$found" ]; then
  echo "ok: the running server's socket is where Wine programs started here look: $found"
  echo "1 passed, 0 failed"
else
  echo "FAILED: no socket of a server for $WINEPREFIX under ${TMPDIR:-/tmp}: a Wine program started here would start a second server"
  echo "0 passed, 1 failed"
  exit 1
fi
