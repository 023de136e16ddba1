#!/usr/bin/env bash
# The window as a screen reader sees it. Usage: accessibility_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Options and journals of the program stay inside this test.
state=$(mktemp -d "${TMPDIR:-/tmp}/nwa11y.XXXXXX")
trap 'rm -rf "$state"' EXIT
export XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state"
# Debian's python3 carries pyatspi; another python3 first on the PATH may not.
python=$(command -v python3)
"$python" -c 'import pyatspi' 2>/dev/null || python=/usr/bin/python3
"$here/with_accessibility.sh" "$python" "$here/atspi_check.py" controls "$(realpath "$1")"
