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

# dpkg-shlibdeps worked out the libraries the program needs; Qt's German
# texts are loaded at run time and named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6core6 libc6 qt6-translations-l10n; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

# Debian's own check of the package finds no error.
if command -v lintian >/dev/null; then
    lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 || true
    cat "$work/lintian.txt"
    ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
else
    fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi

root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"
for file in usr/bin/namwandel usr/share/applications/namwandel.desktop \
    usr/share/icons/hicolor/scalable/apps/namwandel.svg \
    usr/share/doc/namwandel/copyright usr/share/doc/namwandel/changelog.gz \
    usr/share/man/man1/namwandel.1.gz usr/share/man/en/man1/namwandel.1.gz \
    usr/share/kio/servicemenus/namwandel.desktop usr/share/nemo/actions/namwandel.nemo_action \
    usr/share/file-manager/actions/namwandel.desktop \
    usr/share/bash-completion/completions/namwandel; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/bin/namwandel" ] || fail "the program is not executable"
python=$(command -v python3)
"$python" -c 'import pyatspi' 2>/dev/null || python=/usr/bin/python3
# The icon at every size the build draws, each PNG as large as its folder says.
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/namwandel.png"
    [ -f "$png" ] || fail "the package lacks the ${size}-pixel icon"
    got=$("$python" -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}-pixel icon is $got"
done

# The manual pages read as manual pages, German by default.
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/namwandel.1.gz" >"$work/man.txt" 2>&1 ||
    fail "man page: $(cat "$work/man.txt")"
grep -q 'BEZEICHNUNG' "$work/man.txt" || fail "the default man page is not German"
grep -q -- '--version' "$work/man.txt" || fail "the man page lacks --version"
zcat "$share/man/en/man1/namwandel.1.gz" | grep -q '^\.SH SYNOPSIS' || fail "English man page"
# groff reports a bad macro or character as a warning and still exits 0:
# any word on standard error is the failure.
for page in man1/namwandel.1.gz en/man1/namwandel.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/$page" 2>"$work/warnings.txt" >/dev/null ||
        fail "man --warnings $page: $(cat "$work/warnings.txt")"
    [ ! -s "$work/warnings.txt" ] || fail "man --warnings $page: $(cat "$work/warnings.txt")"
done
grep -q -- '--rueckgaengig' "$work/man.txt" || fail "the man page lacks --rueckgaengig"
for option in --vorlage --ausfuehren --json --zufallsdatum --rekursiv '\\xNN'; do
    grep -q -- "$option" "$work/man.txt" || fail "the man page lacks $option"
done

# The completion, sourced as bash-completion sources it: options, and the
# names of the presets in the user's folder (a blank quoted).
mkdir -p "$XDG_CONFIG_HOME/namwandel/vorlagen"
: >"$XDG_CONFIG_HOME/namwandel/vorlagen/Woche Rom.ini"
: >"$XDG_CONFIG_HOME/namwandel/vorlagen/Wald.ini"
: >"$XDG_CONFIG_HOME/namwandel/vorlagen/.versteckt.ini"
completed=$(LC_ALL=C.UTF-8 bash -c '
    . "$1"
    complete -p namwandel >/dev/null || exit 3
    COMP_WORDS=(namwandel --vo); COMP_CWORD=1; _namwandel; printf "%s|" "${COMPREPLY[@]}"
    COMP_WORDS=(namwandel --vorlage W); COMP_CWORD=2; _namwandel; printf "%s|" "${COMPREPLY[@]}"
    COMP_WORDS=(namwandel --vorlage Woc); COMP_CWORD=2; _namwandel; printf "%s|" "${COMPREPLY[@]}"
    PATH=$2:$PATH
    COMP_WORDS=(namwandel --modifikation Regul); COMP_CWORD=2; _namwandel; printf "%s|" "${COMPREPLY[@]}"
' sh "$share/bash-completion/completions/namwandel" "$root/usr/bin") || fail "completion: $completed"
[ "$completed" = '--vorlage|Wald|Woche\ Rom|Woche\ Rom|Regulären\ Ausdruck\ ersetzen|' ] ||
    fail "completion gave: $completed"
grep -q '^Format: .*copyright-format/1.0/' "$share/doc/namwandel/copyright" ||
    fail "copyright is not machine-readable"

desktop-file-validate "$share/applications/namwandel.desktop" || fail "desktop entry"
grep -qx 'Exec=namwandel %f' "$share/applications/namwandel.desktop" || fail "Exec line"
# Offered for folders, never their handler: no folder type in the menu entry,
# and with the package beside a file manager that file manager still opens
# folders.
! grep -q '^MimeType=' "$share/applications/namwandel.desktop" || fail "the menu entry claims a type"
if command -v xdg-mime >/dev/null; then
    mkdir -p "$work/empty"
    for manager in pcmanfm thunar org.gnome.Nautilus; do
        # Installed beside it: in the same folder, the cache rebuilt as the
        # package's trigger does.
        entry="$share/applications/$manager.desktop"
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%U\nMimeType=inode/directory;\n' \
            "$manager" "$manager" >"$entry"
        update-desktop-database "$share/applications"
        default=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
            -u GNOME_DESKTOP_SESSION_ID -u XDG_SESSION_DESKTOP \
            XDG_DATA_HOME="$work/empty" XDG_CONFIG_HOME="$work/empty" XDG_CONFIG_DIRS="$work/empty" \
            XDG_DATA_DIRS="$share" xdg-mime query default inode/directory)
        [ "$default" = "$manager.desktop" ] ||
            fail "beside $manager the folder handler is '$default'"
        rm -f "$entry" "$share/applications/mimeinfo.cache"
    done
else
    fail "xdg-mime is not installed (scripts/install-deps.sh installs it)"
fi
# The file managers' own actions name the program and a folder type.
for action in kio/servicemenus/namwandel.desktop nemo/actions/namwandel.nemo_action \
    file-manager/actions/namwandel.desktop; do
    grep -q '^Exec=namwandel %[fF]$' "$share/$action" || fail "$action: Exec"
    grep -Eq '^(MimeType|MimeTypes)=inode/directory;$|^Extensions=dir;$' "$share/$action" ||
        fail "$action: not for folders"
done

# AppStream data named after its component id, valid with the rest of the tree.
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file $(basename "$metainfo") for id $id"
appstreamcli validate --no-net "$metainfo" || fail "metainfo"
appstreamcli validate-tree --no-net "$root" >"$work/tree.txt" 2>&1 || { cat "$work/tree.txt"; fail "validate-tree"; }
cat "$work/tree.txt"
! grep -Eq '^[EW]: ' "$work/tree.txt" || fail "validate-tree warns"

program="$root/usr/bin/namwandel"
# The command line, as a terminal user meets it.
"$program" --help >"$work/help" || fail "--help exits with $?"
grep -q '^Aufruf: namwandel \[Optionen\] \[ORDNER\]' "$work/help" || fail "--help text: $(cat "$work/help")"
[ "$("$program" --version)" = "Wobs' Namwandel 0.2.3" ] || fail "--version"
# Output that cannot be written is a failure, as for any tool.
for option in --help --version; do
    if "$program" "$option" >/dev/full 2>"$work/err.txt"; then
        fail "$option into a full disk exits 0"
    fi
    grep -q '^namwandel: ' "$work/err.txt" || fail "$option into a full disk: $(cat "$work/err.txt")"
done
# Without a display, or with one that is not there: a German message that
# names the installed command, status 2.
unused=$((5000 + RANDOM % 1000))
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
for display in none ":$unused"; do
    set +e
    if [ "$display" = none ]; then
        timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$work" 2>"$work/err.txt"
    else
        timeout 60 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$program" "$work" 2>"$work/err.txt"
    fi
    status=$?
    set -e
    [ "$status" -eq 2 ] || fail "display $display: exit status $status, expected 2: $(cat "$work/err.txt")"
    grep -q 'Anzeige' "$work/err.txt" || fail "display $display: message $(cat "$work/err.txt")"
    grep -qx '    xvfb-run -a namwandel' "$work/err.txt" || fail "display $display: $(cat "$work/err.txt")"
    ! grep -qi 'build/\|qt.qpa\|abort' "$work/err.txt" || fail "display $display: $(cat "$work/err.txt")"
done
# A window system that fails for another reason says so, with Qt's words why.
set +e
timeout 60 env -u WAYLAND_DISPLAY DISPLAY=":$unused" QT_QPA_PLATFORM=gibtsnicht "$program" "$work" \
    2>"$work/err.txt"
status=$?
set -e
[ "$status" -eq 2 ] || fail "unknown platform: exit status $status: $(cat "$work/err.txt")"
head -1 "$work/err.txt" | grep -q '^namwandel: Die grafische Oberfläche kann nicht gestartet werden:$' ||
    fail "unknown platform: $(cat "$work/err.txt")"
grep -q 'gibtsnicht' "$work/err.txt" || fail "unknown platform: Qt's reason is missing"
# A wrong folder ends the program at once with status 2, before any window:
# under a display it would otherwise stay open until the timeout.
touch "$work/datei"
for bad in "$work/fehlt" "$work/datei"; do
    set +e
    timeout 60 "$here/virtual_display.sh" "$program" "$bad" >"$work/out.txt" 2>"$work/err.txt"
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
