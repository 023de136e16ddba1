#!/usr/bin/env bash
# Runs a command with DISPLAY set to a virtual X server of its own.
# Usage: virtual_display.sh COMMAND [ARGS...]
#
# Display numbers are shared by everything on the machine that can reach the
# server's sockets, lock files or not; "xvfb-run -a" can hand two runs the
# same one. So the server gets a random number and counts as started only
# once a client has talked to it; otherwise the next number is tried.
set -euo pipefail
tmp=$(mktemp -d)
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
    fi
}
trap 'stop_server; rm -rf "$tmp"' EXIT
display=
for _ in $(seq 10); do
    number=$((200 + RANDOM % 3800))
    [ -e "/tmp/.X$number-lock" ] && continue
    # -noreset: without it the server resets when its last client leaves,
    # so the probe below could leave it refusing the program's connection.
    Xvfb ":$number" -screen 0 1600x1400x24 -nolisten tcp -noreset >"$tmp/log" 2>&1 &
    server=$!
    # Polled until it answers or ends; the deadline only bounds a server
    # that hangs.
    end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        kill -0 "$server" 2>/dev/null || break
        if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
            display=":$number"
            break
        fi
        sleep 0.05
    done
    [ -n "$display" ] && break
    stop_server
done
[ -n "$display" ] || { cat "$tmp/log"; echo "no virtual display could be started"; exit 1; }
export DISPLAY=$display
"$@"
