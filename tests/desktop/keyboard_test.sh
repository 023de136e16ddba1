#!/usr/bin/env bash
# One complete numeric renaming with the keyboard alone, on the real program
# under a virtual display: choose a folder in the tree, mark all, type the
# addition, apply; then a menu command by keys. Usage: keyboard_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
base=$(mktemp -d "${TMPDIR:-/tmp}/nwtasten.XXXXXX")
# The program remembers options and journals its batches: keep both
# inside this test, away from the user's own.
export XDG_CONFIG_HOME="$base/config" XDG_STATE_HOME="$base/state"
trap 'rm -rf "$base"' EXIT
folder="$(cd "$base" && pwd -P)/Fotos"
mkdir "$folder"
for name in Meer.jpg Notiz.txt Strand.JPG; do
    echo "${name%%.*}" >"$folder/$name"
done
# A subfolder the file list does not show; only the menu command reaches it.
mkdir "$folder/Alt"
echo Alt >"$folder/Alt/Alt.jpg"

"$here/virtual_display.sh" bash -c '
    set -euo pipefail
    program=$1 folder=$2 log=$3 caption=$4
    cd /
    "$program" 2>"$log" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^Wobs" 2>/dev/null | head -n 1) &&
            [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "${id:-}" ] || { echo "FAIL: no window"; cat "$log"; exit 1; }
    # No window manager runs here; give the window the keyboard focus once
    # it can take it.
    for _ in $(seq 50); do
        xdotool windowfocus --sync "$id" 2>/dev/null && break
        sleep 0.2
    done
    sleep 1
    keys() { xdotool key --delay 150 "$@"; sleep 0.5; }
    # The focus starts in the tree. Down chooses the first drive (C:, the
    # root); then each folder of the path is found by typing its name and
    # opened with Right.
    keys Down
    keys Right
    IFS=/ read -ra parts <<<"${folder#/}"
    for part in "${parts[@]}"; do
        xdotool type --delay 40 "$part"
        sleep 0.8
        keys Right
    done
    # Mark every file of the chosen folder.
    keys ctrl+a
    # Forward through the window to the addition field: selection list,
    # spinner, filter box, the three picture buttons, the tabs, the counting
    # choice, the example field, the addition.
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    xdotool type --delay 40 "Urlaub "
    sleep 0.5
    # Back to the apply button: example field, counting choice, tabs, quit
    # button, apply button; Space presses it.
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    keys space
    sleep 1
    # The menus open with Alt: Extras, its second command marks every file
    # in the folder and below; the caption counts them.
    keys alt
    keys Right Down Down Return
    sleep 1
    xdotool getwindowname "$id" >"$caption"
' _ "$program" "$folder" "$base/program.log" "$base/caption"

expected=$'Urlaub 0001.jpg:Meer\nUrlaub 0002.txt:Notiz\nUrlaub 0003.jpg:Strand'
actual=$(cd "$folder" && for f in *; do [ -f "$f" ] && printf '%s:%s\n' "$f" "$(cat "$f")"; done)
if [ "$actual" != "$expected" ]; then
    echo "FAIL: the folder holds"
    echo "$actual"
    echo "expected"
    echo "$expected"
    exit 1
fi
caption=$(cat "$base/caption")
if [ "$caption" != "Wobs' Namwandel 0.2.3 --- 4 Dateien markiert ---" ]; then
    echo "FAIL: after the menu command the caption reads: $caption"
    exit 1
fi
echo "ok: $(echo "$actual" | tr '\n' ' ')/ $caption"
