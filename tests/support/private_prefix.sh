# Sourced by the test scripts that need a machine of their own:
#   private_prefix <work folder>
# empties the work folder, copies the clean Wine prefix into <work folder>/prefix,
# points WINEPREFIX there and starts a server of its own for it. When the
# script exits, that server is stopped and the copy (it is large) removed.
# $launch starts a Windows program there (see test_bench/wine_launch.sh).
# With $TAV_DESKTOP_HOLDER (./tav sets it), that server's desktop is made and
# held before anything runs there (see test_bench/hold_desktop.sh).
private_prefix_bench=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../test_bench" && pwd)
launch=$private_prefix_bench/wine_launch.sh
source "$private_prefix_bench/hold_desktop.sh"
private_prefix() {
  if [ -z "${TAV_CLEAN_PREFIX:-}" ] || [ ! -d "$TAV_CLEAN_PREFIX" ]; then
    echo "no clean prefix: run the tests through ./tav" >&2
    exit 1
  fi
  private_prefix_folder=$1
  rm -rf "$private_prefix_folder"
  mkdir -p "$private_prefix_folder"
  cp -a "$TAV_CLEAN_PREFIX" "$private_prefix_folder/prefix"
  export WINEPREFIX=$private_prefix_folder/prefix
  trap private_prefix_finish EXIT
  wineserver -p
  # The first process starts Wine's services; keep them away from our output.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  if [ -n "${TAV_DESKTOP_HOLDER:-}" ]; then
    hold_desktop "$private_prefix_folder" "$launch" "$TAV_DESKTOP_HOLDER"
  fi
}

private_prefix_finish() {
  release_desktop
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$private_prefix_folder/prefix"
}
