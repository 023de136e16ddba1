#!/usr/bin/env bash
# One complete numeric renaming with the keyboard alone, on the real program
# under a virtual display: choose a folder in the tree, mark all, type the
# addition, apply; then a menu command by keys. Usage: keyboard_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The window, driven under the virtual display. Each step waits until the
# state the program writes shows what the step led to.
drive() {
    local program=$1 folder=$2 log=$3 caption=$4
    state="$base/state.txt"
    fail() {
        echo "FAIL: $*"
        echo "--- window state:"
        cat "$state" 2>/dev/null || echo "(none)"
        exit 1
    }
    # shellcheck source=../x11/windowstate.sh
    . "$here/../x11/windowstate.sh"
    cd /
    NAMWANDEL_STATE_DUMP="$state" "$program" 2>"$log" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    local id
    id=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name "^Wobs" | head -n 1) ||
        fail "no window: $(cat "$log")"
    # No window manager runs here; the window takes the keyboard focus once
    # it is mapped, and then its focus starts in the tree.
    poll xdotool windowfocus --sync "$id" 2>/dev/null || fail "the window takes no focus"
    expect focus tree
    keys() { xdotool key --delay 50 "$@"; }
    # Down chooses the first drive (C:, the root); then each folder of the
    # path is found by typing its name and opened with Right.
    keys Down
    expect tree.current 'C:\'
    keys Right
    local path=C:
    poll node_is "$path" 1 || fail "Right did not open $path"
    local part
    IFS=/ read -ra parts <<<"${folder#/}"
    for part in "${parts[@]}"; do
        xdotool type --delay 40 "$part"
        path="$path\\$part"
        expect tree.current "$path\\"
        keys Right
        poll node_is "$path" 1 || fail "Right did not open $path"
        # The tree takes keys typed within Qt's keyboard input interval as
        # one name; the next name starts once the window says its search of
        # these keys is over.
        settle
        expect typeahead 0
    done
    # Mark every file of the chosen folder.
    keys ctrl+a
    expect selected 3
    # Forward through the window to the addition field: selection list,
    # spinner, filter box, the three picture buttons, the tabs, the counting
    # choice, the example field, the addition.
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    expect focus zusatz
    xdotool type --delay 40 "Urlaub "
    expect zusatz "Urlaub "
    # Back to the apply button: example field, counting choice, tabs, quit
    # button, apply button; Space presses it.
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    expect focus apply
    keys space
    # Done once the batch can be taken back.
    expect undo 1
    # The menus open with Alt: Extras, its second command marks every file
    # in the folder and below; the caption counts them.
    local before
    before=$(get title)
    keys alt
    keys Right Down Down Return
    counted() {
        local title
        title=$(get title)
        [ "$title" != "$before" ] && [[ "$title" =~ " --- "[0-9]+" Dateien markiert ---"$ ]]
    }
    poll counted || fail "the caption counts no files"
    xdotool getwindowname "$id" >"$caption"
}

if [ "${1:-}" = --inside ]; then
    shift
    base=$1
    shift
    drive "$@"
    exit 0
fi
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

"$here/virtual_display.sh" "$0" --inside "$base" "$program" "$folder" "$base/program.log" "$base/caption"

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
