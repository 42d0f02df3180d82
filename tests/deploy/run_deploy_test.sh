#!/usr/bin/env bash
# Lays out two application folders in a private copy of the clean Wine prefix
# (nothing registered there) and runs the deployment checks in each:
#   with/     the host, tavlayer.ocx, tavlayer.manifest, <host>.exe.manifest
#   without/  the host and tavlayer.ocx only
#   run_deploy_test.sh <work folder> <wine> <host.exe> <tavlayer.ocx> <deploy folder>
set -euo pipefail
folder=$1 wine=$2 host=$3 library=$4 manifests=$5
if [ -z "${TAV_CLEAN_PREFIX:-}" ] || [ ! -d "$TAV_CLEAN_PREFIX" ]; then
  echo "no clean prefix: run the tests through ./tav" >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder/with" "$folder/without"
cp -a "$TAV_CLEAN_PREFIX" "$folder/prefix"
export WINEPREFIX=$folder/prefix
name=$(basename "$host")
for app in with without; do cp "$host" "$library" "$folder/$app/"; done
cp "$manifests/tavlayer.manifest" "$folder/with/tavlayer.manifest"
cp "$manifests/host.exe.manifest" "$folder/with/$name.manifest"

# A server of its own for the copy, stopped at the end.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true

status=0
echo "-- beside the manifests"
(cd "$folder/with" && "$wine" "./$name" --gtest_brief=1 --gtest_filter='*WithTheManifest*' </dev/null) || status=1
echo "-- without them"
(cd "$folder/without" && "$wine" "./$name" --gtest_brief=1 --gtest_filter='*WithoutTheManifest*' </dev/null) || status=1
exit $status
