#!/usr/bin/env bash
# Runs a command with DISPLAY set to a virtual X server of its own.
# Usage: virtual_display.sh COMMAND [ARGS...]
#
# The server picks a free display number itself (-displayfd), so several of
# these can start at once; "xvfb-run -a" may hand two of them the same number.
set -euo pipefail
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1400x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$tmp/log"; echo "Xvfb did not start"; exit 1; }
    sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")"
"$@"
