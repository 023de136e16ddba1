#!/usr/bin/env bash
# Starts the program under a virtual display and saves a picture of its
# window as docs/screenshot.png (the picture the README shows).
set -euo pipefail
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
# A small folder to show, so the file list is not empty.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
for name in "Urlaub 001.jpg" "Urlaub 002.jpg" "Urlaub 003.jpg" "Strand.JPG" "Notizen.txt"; do
    : > "$demo/$name"
done
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    cd "$1"
    "$2/build/app/namwandel" &
    pid=$!
    for _ in $(seq 50); do
        id=$(xdotool search --name "Wobs" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
        sleep 0.2
    done
    sleep 1
    import -window "$id" "$2/docs/screenshot.png"
    kill "$pid"
' _ "$demo" "$PWD"
echo "saved docs/screenshot.png"
