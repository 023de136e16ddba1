#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a
# throwaway root, validates what it installs for the desktop, and starts the
# installed program on a folder to see that folder's files in its window.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
# The program remembers options and journals its batches: keep both
# inside this test, away from the user's own.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/namwandel_*.deb)
echo "package: $(basename "$deb")"

# dpkg-shlibdeps worked out the libraries the program needs.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6core6 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/namwandel usr/share/applications/namwandel.desktop \
    usr/share/icons/hicolor/scalable/apps/namwandel.svg \
    usr/share/icons/hicolor/48x48/apps/namwandel.png usr/share/metainfo/namwandel.metainfo.xml; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/bin/namwandel" ] || fail "the program is not executable"
python=$(command -v python3)
"$python" -c 'import pyatspi' 2>/dev/null || python=/usr/bin/python3
size=$("$python" -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$root/usr/share/icons/hicolor/48x48/apps/namwandel.png")
[ "$size" = 48x48 ] || fail "the PNG icon is $size"

desktop-file-validate "$root/usr/share/applications/namwandel.desktop" || fail "desktop entry"
grep -qx 'Exec=namwandel %f' "$root/usr/share/applications/namwandel.desktop" || fail "Exec line"
grep -qx 'MimeType=inode/directory;' "$root/usr/share/applications/namwandel.desktop" || fail "MimeType"
appstreamcli validate --no-net "$root/usr/share/metainfo/namwandel.metainfo.xml" || fail "metainfo"

program="$root/usr/bin/namwandel"
# The command line, as a terminal user meets it.
"$program" --help >"$work/help" || fail "--help exits with $?"
grep -q '^Aufruf: namwandel \[Optionen\] \[ORDNER\]' "$work/help" || fail "--help text: $(cat "$work/help")"
[ "$("$program" --version)" = "Wobs' Namwandel 0.2.3" ] || fail "--version"
# A wrong folder ends the program at once with status 2, before any window:
# under a display it would otherwise stay open until the timeout.
touch "$work/datei"
for bad in "$work/fehlt" "$work/datei"; do
    set +e
    timeout 20 "$here/virtual_display.sh" "$program" "$bad" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    set -e
    [ "$status" -eq 2 ] || fail "$bad: exit status $status, expected 2"
    grep -q "^namwandel: .*$bad" "$work/err.txt" || fail "$bad: message $(cat "$work/err.txt")"
    [ ! -s "$work/out.txt" ] || fail "$bad: wrote to standard output"
done

# Started on a folder, as a file manager's "open with" does, the window
# lists that folder's files.
folder="$work/Urlaub Fotos"
mkdir "$folder"
touch "$folder/Strand.jpg" "$folder/Meer.JPG" "$folder/Notiz.txt"
mkdir "$folder/Unterordner"
cd /
"$here/with_accessibility.sh" "$python" "$here/atspi_check.py" files "$program" "$folder" \
    Strand.jpg Meer.JPG Notiz.txt
