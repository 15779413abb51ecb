#!/bin/sh
# A standard LV2 host finds the plug-in by its URI, and its data lists the 24 parameters.
set -eu
lv2info=$1
uri=$2
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
out=$("$lv2info" "$uri")
printf '%s\n' "$out" | grep -q 'Name: *Tavro$' || { echo "lv2info does not name the plug-in"; exit 1; }
data=$(printf '%s\n' "$out" | sed -n 's|.*file://\(.*dsp\.ttl\)$|\1|p' | head -n 1)
[ -f "$data" ] || { echo "no dsp.ttl among the data files"; exit 1; }
count=$(grep -c 'a lv2:Parameter' "$data")
for name in gain tilt MS pan width pan_delay size feedback phase_left phase_right LFO_frequency LFO_amount \
            LFO_phase_spread LFO_on_off bass body presence brilliance Colour_on_off dry_on_off wet_on_off \
            wet_gain pan_dry_bypass pan_wet_invert; do
  grep -q "rdfs:label \"$name\"" "$data" || { echo "parameter $name missing"; exit 1; }
done
echo "lv2info finds $uri with $count parameters"
[ "$count" -eq 24 ]
