#!/usr/bin/env bash
# Runs a command under a virtual display with its own session bus and the
# accessibility bus started on it, the way a desktop with a screen reader runs.
# Usage: with_accessibility.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/virtual_display.sh" dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    # Qt asks for the bus when it starts; wait until it answers.
    end=$((SECONDS + 60))
    until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || { echo "the accessibility bus does not answer"; exit 1; }
        sleep 0.05
    done
    "$@"
' _ "$@"
