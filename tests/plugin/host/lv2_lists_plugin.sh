#!/bin/sh
# A standard LV2 host finds the plug-in by its URI and files it as a spatial effect (the class
# needs LV2's core data on LV2_PATH), and its data lists the 24 parameters.
set -eu
lv2info=$1
uri=$2
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
out=$("$lv2info" "$uri")
printf '%s\n' "$out" | grep -q 'Name: *Tavro$' || { echo "lv2info does not name the plug-in"; exit 1; }
class=$(printf '%s\n' "$out" | sed -n 's/^[[:space:]]*Class:[[:space:]]*//p' | head -n 1)
[ "$class" = "Spatial Plugin" ] || { echo "lv2info files the plug-in under \"$class\", not \"Spatial Plugin\""; exit 1; }
data=$(printf '%s\n' "$out" | sed -n 's|.*file://\(.*dsp\.ttl\)$|\1|p' | head -n 1)
[ -f "$data" ] || { echo "no dsp.ttl among the data files"; exit 1; }
# grep -c exits non-zero on no match, which must not end the script before it says why.
count=$(grep -c 'a lv2:Parameter' "$data" || true)
for name in gain tilt MS pan width pan_delay size feedback phase_left phase_right LFO_frequency LFO_amount \
            LFO_phase_spread LFO_on_off bass body presence brilliance Colour_on_off dry_on_off wet_on_off \
            wet_gain pan_dry_bypass pan_wet_invert; do
  grep -q "rdfs:label \"$name\"" "$data" || { echo "parameter $name missing"; exit 1; }
done
if [ "$count" -ne 24 ]; then
  echo "$data declares $count parameters (lv2:Parameter) instead of 24: the plug-in's parameter list or the"
  echo "manifest written from it at build time is wrong"
  exit 1
fi
# The maker's address is a mailto: URI and the version one that hosts show (not zero, not odd).
grep -q 'foaf:mbox <mailto:' "$data" || { echo "foaf:mbox is not a mailto: URI in $data"; exit 1; }
minor=$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' "$data")
micro=$(sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' "$data")
[ -n "$minor" ] && [ "$minor" -gt 0 ] && [ $((minor % 2)) -eq 0 ] && [ $((micro % 2)) -eq 0 ] ||
  { echo "LV2 version $minor.$micro marks a development build, which hosts hide"; exit 1; }
echo "lv2info finds $uri, class $class, with $count parameters in its data, version $minor.$micro"
