#!/usr/bin/env bash
# Takes a picture of one page of the staged installer in a private Xvfb.
# Usage: installer-screenshot.sh STAGED_APP_FOLDER OUTPUT.png [welcome|licence|selection]
set -euo pipefail
app=$1
out=$2
page=${3:-licence}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  number=$(head -n1 "$work/display" 2>/dev/null || true)
  [ -n "$number" ] && break
  sleep 0.05
done
export DISPLAY=":$number"
mkdir -p "$work/root" "$work/home"
mkfifo "$work/pages"
"$app/Contents/MacOS/QDInstallationManager" --install-root "$work/root" --home "$work/home" --report-pages \
  > "$work/pages" 2>/dev/null &
app_pid=$!
exec 4< "$work/pages"

wait_page() { # the wizard reports every page it shows
  while read -r -t 10 line <&4; do [ "$line" = "page $1" ] && return 0; done
  echo "installer-screenshot: page $1 not shown" >&2
  exit 1
}
wait_page 7
window=$(xdotool search --name '^Ostrevan Installer$' | head -n1)
next() { xdotool mousemove --window "$window" 433 358 click 1; }
case "$page" in
  welcome) ;;
  licence) next; wait_page 1 ;;
  selection) next; wait_page 1; next; wait_page 2 ;;
  *) echo "installer-screenshot: unknown page $page" >&2; exit 2 ;;
esac
xdotool mousemove --window "$window" 590 20 # the pointer off the controls
sleep 0.3 # the last repaint
import -window "$window" "$out"
echo "installer-screenshot: $out"
