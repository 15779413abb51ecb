#!/bin/sh
# The shipped binaries carry no plug-in hosting code. Usage: no_hosting_code.sh HOSTING_LIB BINARY...
# The hosting library built for the tests must show the symbols, so the check itself is seen to work.
set -eu
pattern='juce::VST3PluginFormat::|juce::LV2PluginFormat::|juce::VST3PluginInstance|juce::lv2_host::|lilv_world_new'
hosting=$1
shift
found=$(nm -C "$hosting" | grep -cE "$pattern" || true)
[ "$found" -gt 0 ] || { echo "no hosting symbol found even in $hosting: the check cannot see them"; exit 1; }
status=0
for binary in "$@"; do
  [ -f "$binary" ] || { echo "missing: $binary"; status=1; continue; }
  hits=$(nm -C "$binary" | grep -E "$pattern" || true)
  if [ -n "$hits" ]; then
    echo "$binary holds hosting code:"
    printf '%s\n' "$hits" | head -n 5
    status=1
  else
    echo "$binary: no hosting symbols ($(nm "$binary" | wc -l) symbols looked at)"
  fi
done
exit $status
