#!/bin/sh
# Runs a program twice, each time in a fresh working folder: for a user without presets, and for
# a user whose Factory Presets/default.xml is another preset. What it prints (its working folder
# aside) and every file it writes must be the same.
#   output_ignores_user_presets.sh <folder holding "Factory Presets"> <program> [arguments...]
set -eu
presets=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain/home" "$work/plain/run" "$work/user/run"
factory="$work/user/home/.local/share/Ostrevan/drosvel audio tavro/Presets/Factory Presets"
mkdir -p "$factory"
cp "$presets/Factory Presets/Wide Room.xml" "$factory/default.xml"
for who in plain user; do
  (cd "$work/$who/run" && env -u XDG_DATA_HOME HOME="$work/$who/home" "$@" > "../printed" 2>&1) ||
    { cat "$work/$who/printed"; exit 1; }
  sed "s|$work/$who/run|RUN|g" "$work/$who/printed" > "$work/$who.txt"
done
diff "$work/plain.txt" "$work/user.txt"
diff -r "$work/plain/run" "$work/user/run"
echo "same output for both users:"
cat "$work/plain.txt"
