#!/usr/bin/env bash
# The 32-bit console client with tavlayer not registered: in a private copy of
# the clean Wine prefix, where only the virtual reader (the SDK, which is not
# covered) is registered, it runs all its checks from a folder that holds
# tavlayer.ocx, tavlayer.manifest and its application manifest, and from a
# folder without the manifests it cannot create a control. The first client
# embeds the hosts' application manifest (deploy/host.exe.manifest), the
# second is the plain one.
#   run_registration_free.sh <work folder> <launcher> <client with the manifest> <client without> <tavlayer.ocx> <deploy folder> <tavsim.dll>
set -euo pipefail
[ $# -eq 7 ] || { echo "usage: run_registration_free.sh <work> <launcher> <client with> <client without> <tavlayer.ocx> <deploy> <tavsim.dll>" >&2; exit 2; }
folder=$1 launcher=$2 with=$3 without=$4 library=$5 manifests=$6 reader=$7
for client in "$with" "$without"; do
  if [ ! -f "$client/ConsoleClient.exe" ]; then
    echo "not run: $client/ConsoleClient.exe was not published"
    exit 77
  fi
done
# Wine's own temporary folder, as every other test has it (see dotnet/env.sh).
source "$(dirname "${BASH_SOURCE[0]}")/../../../dotnet/outer_tmpdir.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/private_prefix.sh"
private_prefix "$folder"
"$launcher" --bits-of "$reader" regsvr32 /s "$reader" </dev/null
cp -r "$with" "$folder/with"
cp -r "$without" "$folder/without"
cp "$library" "$manifests/tavlayer.manifest" "$folder/with/"
cp "$library" "$folder/without/"

# mscoree must stay enabled: Wine's loader needs it to map IL-only assemblies.
export WINEDLLOVERRIDES="mshtml="
status=0
echo "-- beside the manifests"
(cd "$folder/with" && "$launcher" ./ConsoleClient.exe </dev/null) || status=1
echo "-- without them"
(cd "$folder/without" && "$launcher" ./ConsoleClient.exe --unregistered </dev/null) || status=1
rm -rf "$folder/with" "$folder/without"
exit $status
