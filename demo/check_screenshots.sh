#!/usr/bin/env bash
# Checks the demo's screenshots against what tavdemo wrote they must show
# (checks.txt beside them): the colour of key pixels (the indicators), and a
# line of dark text of the expected width in each label.
#   demo/check_screenshots.sh DIR
set -euo pipefail
dir=${1:?usage: check_screenshots.sh DIR}
checks=$dir/checks.txt
[ -s "$checks" ] || { echo "no checks in $checks" >&2; exit 1; }

passed=0
failed=0
verdict() {  # verdict OK|FAIL what...
  if [ "$1" = OK ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "   FAIL: ${*:2}"; fi
}

shot=""
while read -r kind a b c d e rest; do
  case "$kind" in
    shot)
      shot=$dir/${a%.bmp}.png
      [ -f "$shot" ] || { verdict FAIL "$shot is missing"; shot=""; }
      ;;
    pixel)  # X Y RRGGBB what
      [ -n "$shot" ] || continue
      want=$(printf '%d,%d,%d' "0x${c:0:2}" "0x${c:2:2}" "0x${c:4:2}")
      got=$(convert "$shot" -format "%[fx:round(255*p{$a,$b}.r)],%[fx:round(255*p{$a,$b}.g)],%[fx:round(255*p{$a,$b}.b)]" info:)
      if [ "$got" = "$want" ]; then verdict OK; else verdict FAIL "$(basename "$shot"): $d $e $rest: pixel ($a,$b) is $got, not $want"; fi
      ;;
    text)  # X Y W H INK what
      [ -n "$shot" ] || continue
      # Dark pixels only; their bounding box is the line of text.
      box=$(convert "$shot" -crop "${c}x${d}+${a}+${b}" +repage -colorspace Gray -threshold 50% \
              -bordercolor white -border 1 -format '%@' info:)
      ink=${box%%x*}
      left=${box#*+}; left=${left%%+*}
      if [ "$ink" -gt 0 ] && [ "$ink" -le "$c" ] && [ $((ink - e)) -le 3 ] && [ $((e - ink)) -le 3 ] && [ "$left" -le 4 ]; then
        verdict OK
      else
        verdict FAIL "$(basename "$shot"): $rest: the label's text is ${ink} pixels wide at ${left}, not about $e at the left"
      fi
      ;;
  esac
done <"$checks"
echo "   screenshot checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
