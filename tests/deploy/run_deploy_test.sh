#!/usr/bin/env bash
# Lays out two application folders in a private copy of the clean Wine prefix
# (nothing registered there) and runs the deployment checks in each:
#   with/     the host, tavlayer.ocx, tavlayer.manifest, <host>.exe.manifest
#   without/  the host and tavlayer.ocx only
#   run_deploy_test.sh <work folder> <launcher> <host.exe> <tavlayer.ocx> <deploy folder>
set -euo pipefail
folder=$1 launcher=$2 host=$3 library=$4 manifests=$5
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_prefix.sh"
private_prefix "$folder"
mkdir -p "$folder/with" "$folder/without"
name=$(basename "$host")
for app in with without; do cp "$host" "$library" "$folder/$app/"; done
cp "$manifests/tavlayer.manifest" "$folder/with/tavlayer.manifest"
cp "$manifests/host.exe.manifest" "$folder/with/$name.manifest"

# Runs the checks in one folder.
run_checks() {
  local app=$1 filter=$2
  (cd "$folder/$app" && "$launcher" "./$name" --gtest_brief=1 --gtest_filter="$filter" </dev/null)
}

status=0
echo "-- beside the manifests"
run_checks with '*WithTheManifest*' || status=1
echo "-- without them"
run_checks without '*WithoutTheManifest*' || status=1
exit $status
