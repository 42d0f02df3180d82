#!/usr/bin/env bash
# Builds, once, a Free Pascal cross compiler for i386-win32 and the units the
# Pascal host programs use, from Debian's fp-compiler, fpc-source and
# lazarus-src packages:  build_free_pascal.sh OUT_DIR
# Leaves OUT_DIR/bin/ppcross386, OUT_DIR/fpc.cfg and OUT_DIR/ready; a second
# run with the same sources finds OUT_DIR/ready and does nothing.
set -euo pipefail

out=$(mkdir -p "$1" && cd "$1" && pwd)
version=$(fpc -iV)
fpcsrc=/usr/share/fpcsrc/$version
msgdir=$(dirname "$(readlink -f "$(fpc -PB)")")/msg
lazarus=$(ls -d /usr/lib/lazarus/*/ 2>/dev/null | sort -V | tail -1)
lazarus=${lazarus%/}
# Whatever changes the result makes a new build.
fingerprint="fpc $version; lazarus $(basename "$lazarus"); script $(sha1sum "${BASH_SOURCE[0]}" | cut -c1-12)"

# Up to date: the stamp stays as it is, so nothing that depends on it is redone.
if [ -f "$out/ready" ] && [ "$(cat "$out/ready")" = "$fingerprint" ]; then
  exit 0
fi
for need in "$fpcsrc/compiler/pp.pas" "$msgdir/errore.msg" "$lazarus/lcl/forms.pp"; do
  [ -e "$need" ] || { echo "build_free_pascal.sh: $need is missing (packages fp-compiler, fpc-source, lazarus-src)" >&2; exit 1; }
done
rm -rf "$out/ready" "$out/compiler" "$out/units" "$out/bin" "$out/logs"
mkdir -p "$out/bin" "$out/logs" "$out/units/rtl" "$out/units/packages" "$out/units/lcl"
started=$SECONDS
step() { printf 'free pascal: %s (%ss)\n' "$1" $((SECONDS - started)); }
# Each step's compiler output goes to its own log; a failure prints its end.
run() {
  local log=$out/logs/$1.log; shift
  if ! "$@" >"$log" 2>&1; then
    tail -30 "$log" >&2
    echo "build_free_pascal.sh: failed, see $log" >&2
    exit 1
  fi
}

# The compiler. Debian's copy of the source has no compiler/msg: the installed
# compiler's message files are the same, and msg2inc turns the English one
# into the tables the compiler includes.
step "cross compiler"
cp -a "$fpcsrc/compiler" "$out/compiler"
cp -a "$msgdir" "$out/compiler/msg"
(
  cd "$out/compiler"
  run msg2inc fpc -FEutils -FUutils utils/msg2inc.pp
  run messages ./utils/msg2inc msg/errore.msg msg msg
  mkdir -p units
  run compiler fpc -O2 -Xs -di386 -dGDB -dBROWSERLOG -Fui386 -Fux86 -Fusystems \
      -Fii386 -Fix86 -Fi. -Fu. -FUunits -FE"$out/bin" -oppcross386 pp.pas
)
ppc=$out/bin/ppcross386
common=(-Twin32 -Pi386 -n -O2 -Xs -vew)

# The run-time library, compiled unit by unit as its makefile would (the
# makefile itself needs files Debian's copy lacks).
step "run-time library"
rtl=$fpcsrc/rtl
rtlopts=("${common[@]}" -FU"$out/units/rtl" -Fu"$out/units/rtl"
         -Fi"$rtl/inc" -Fi"$rtl/i386" -Fi"$rtl/win" -Fi"$rtl/win32" -Fi"$rtl/x86_64"
         -Fu"$rtl/inc" -Fu"$rtl/i386" -Fu"$rtl/win" -Fu"$rtl/win/wininc" -Fi"$rtl/win/wininc"
         -Fu"$rtl/objpas" -Fi"$rtl/objpas" -Fi"$rtl/objpas/sysutils" -Fi"$rtl/objpas/classes"
         -Fu"$rtl/common" -Fi"$rtl/charmaps" -Fu"$rtl/charmaps")
(
  cd "$rtl/win32"
  run rtl-system "$ppc" "${rtlopts[@]}" -Us -Sg system.pp
  run rtl-objpas "$ppc" "${rtlopts[@]}" "$rtl/objpas/objpas.pp"
  run rtl-units "$ppc" "${rtlopts[@]}" buildrtl.pp
  run rtl-extra "$ppc" "${rtlopts[@]}" "$rtl/inc/uuchar.pp" "$rtl/inc/macpas.pp" "$rtl/inc/iso7185.pp"
  run rtl-cpall "$ppc" "${rtlopts[@]}" "$rtl/charmaps/cpall.pas"
  run rtl-lineinfo "$ppc" "${rtlopts[@]}" "$rtl/inc/lineinfo.pp"
  run rtl-lnfodwrf "$ppc" "${rtlopts[@]}" "$rtl/inc/lnfodwrf.pp"
)

# Every unit directory of a package that a win32 build reads.
package_dirs() {
  local p d
  for p in "$@"; do
    for d in src src/inc src/win src/winall src/i386 src/common; do
      [ -d "$fpcsrc/packages/$p/$d" ] && printf -- '-Fu%s\n-Fi%s\n' "$fpcsrc/packages/$p/$d" "$fpcsrc/packages/$p/$d"
    done
  done
  return 0
}

# The packages behind comobj and eventsink; the compiler builds what the
# collecting unit uses and everything that needs, nothing more.
step "packages for Variant late binding and COM events"
mapfile -t comdirs < <(package_dirs rtl-objpas rtl-extra fcl-base fcl-xml fcl-registry winunits-base)
cat >"$out/logs/com_units.pp" <<'PAS'
unit com_units;
interface
uses comobj, eventsink, variants, activex;
implementation
end.
PAS
run com-units "$ppc" "${common[@]}" -Fu"$out/units/rtl" -FU"$out/units/packages" "${comdirs[@]}" "$out/logs/com_units.pp"

# The LCL with its win32 widgetset, LazUtils and LazActiveX, and the further
# packages they need.
step "LCL, LazUtils, LazActiveX"
mapfile -t lcldirs < <(package_dirs fcl-image paszlib pasjpeg hash fcl-process chm fcl-json)
cat >"$out/logs/lcl_units.pp" <<'PAS'
unit lcl_units;
interface
uses interfaces, forms, controls, graphics, extctrls, stdctrls, lclintf, activexcontainer;
implementation
end.
PAS
run lcl-units "$ppc" "${common[@]}" -MObjFPC -Scghi -dLCL -dLCLwin32 \
    -Fu"$out/units/rtl" -Fu"$out/units/packages" "${comdirs[@]}" "${lcldirs[@]}" -FU"$out/units/lcl" \
    -Fu"$lazarus/components/lazutils" -Fi"$lazarus/components/lazutils" \
    -Fu"$lazarus/lcl" -Fi"$lazarus/lcl/include" -Fu"$lazarus/lcl/forms" -Fu"$lazarus/lcl/widgetset" \
    -Fu"$lazarus/lcl/interfaces/win32" -Fi"$lazarus/lcl/interfaces/win32" \
    -Fu"$lazarus/components/activex" "$out/logs/lcl_units.pp"
# Resources the LCL's units link in sit beside their sources.
find "$lazarus/lcl" "$lazarus/components/lazutils" "$lazarus/components/activex" -maxdepth 1 -name '*.res' \
    -exec cp {} "$out/units/lcl/" \;

# What a host program's compile reads: the compiled units only.
cat >"$out/fpc.cfg" <<CFG
-Twin32
-Pi386
-O2
-Xs
-ve
-Fu$out/units/rtl
-Fu$out/units/packages
-Fu$out/units/lcl
CFG
step "done"
echo "$fingerprint" >"$out/ready"
