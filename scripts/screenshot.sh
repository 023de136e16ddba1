#!/usr/bin/env bash
# Starts the program under a virtual display and saves pictures of its
# window for the README: docs/screenshot.png at the normal scale and
# docs/screenshot-2x.png at a scale factor of 2, as on a high-resolution screen.
#
#   screenshot.sh [namen|modifikationen]
# The tab shown: "Namen" (at start) with its numbering in the preview
# column, or "Modifikationen" with "Alles klein schreiben".
set -euo pipefail
tab=${1:-namen}
case "$tab" in
namen) keys="ctrl+a" ;;
# Mark all, go to the tab bar, open "Modifikationen" and pick "Alles klein
# schreiben" (the sixth choice) for the preview column.
modifikationen) keys="ctrl+a Tab Tab Tab Tab Tab Tab Tab Right Right Tab Down Down Down Down Down" ;;
*)
    echo "usage: $0 [namen|modifikationen]" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v import >/dev/null || ! command -v xdotool >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq imagemagick xdotool
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target namwandel
mkdir -p docs
# A small folder to show, so the file list is not empty; two of its names
# differ in letter case only, so lower-casing them all shows one conflict.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
export XDG_CONFIG_HOME="$demo/.config" XDG_STATE_HOME="$demo/.state"
for name in "Bild.JPG" "bild.jpg" "Meer.JPG" "Strand.JPG" "Notizen.TXT"; do
    : > "$demo/$name"
done
# The window at scale 2 needs a screen of more than twice its designed size.
xvfb-run -a -s "-screen 0 1600x1400x24" bash -c '
    shoot() {
        # Started inside the folder rather than with it: the tree stays
        # closed and shows none of the folders beside it on this machine.
        (cd "$2" && QT_SCALE_FACTOR=$1 exec "$3/build/app/namwandel") &
        pid=$!
        id=
        for _ in $(seq 50); do
            id=$(xdotool search --onlyvisible --name "Wobs" 2>/dev/null | head -n 1) &&
                [ -n "$id" ] && break
            sleep 0.2
        done
        # No window manager: hand the window the keyboard, then press the
        # keys of the tab chosen.
        for _ in $(seq 50); do
            xdotool windowfocus --sync "$id" 2>/dev/null && break
            sleep 0.2
        done
        sleep 1
        # shellcheck disable=SC2086
        xdotool key --delay 150 $5
        sleep 1.5
        import -window "$id" "$4"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    }
    shoot 1 "$1" "$2" "$2/docs/screenshot.png" "$3"
    shoot 2 "$1" "$2" "$2/docs/screenshot-2x.png" "$3"
' _ "$demo" "$PWD" "$keys"
echo "saved docs/screenshot.png and docs/screenshot-2x.png"
