#!/usr/bin/env bash
# Starts the real program under a virtual X display and drives it with real
# X11 key and mouse events (xdotool), the way a user does: real keys carry
# their characters (Delete 127, Tab 9), real double clicks and real "*".
# The program writes a picture of its state to NAMWANDEL_STATE_DUMP; each
# step waits until that picture shows what the step must lead to.
#
#   drive.sh SCENARIO PROGRAM
# Scenarios: keyfilters, compose, spinner, tree, startfolder, dates, batch, walk,
# capturedates, order, numberdupes, regex, presets. Exit 77 skips (no xvfb-run or
# xdotool on this machine).
set -euo pipefail
scenario=$1
program=$(realpath "$2")

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "xvfb-run or xdotool is missing: skipped"
    exit 77
fi
if [ -z "${NAMWANDEL_X11_INSIDE:-}" ]; then
    export NAMWANDEL_X11_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nwx11.XXXXXX")
# The program remembers options and journals its batches: keep both
# inside this test, away from the user's own.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
state="$work/state.txt"
pid=
cleanup() {
    if [ -n "$pid" ]; then
        # A program held still (walk) takes the signal only once it goes on.
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    {
        echo "FAILED: $*"
        echo "--- window state:"
        cat "$state" 2>/dev/null || echo "(none)"
    } >&2
    exit 1
}

# shellcheck source=windowstate.sh
. "$(dirname "$(realpath "$0")")/windowstate.sh"

# The centre of a control (at.NAME) or of "x,y,w,h".
centre_of() {
    local rect=$1 x y w h
    IFS=, read -r x y w h <<<"$rect"
    echo "$((x + w / 2)) $((y + h / 2))"
}

click_at() {  # x y [repeat]
    xdotool mousemove --window "$wid" "$1" "$2" click --repeat "${3:-1}" --delay 80 1
}

click() {  # control
    local rect
    rect=$(get "at.$1")
    [ -n "$rect" ] || fail "control $1 is not shown"
    # shellcheck disable=SC2046
    click_at $(centre_of "$rect")
}

keys() {
    xdotool key --delay 30 "$@"
}

typed() {
    xdotool type --delay 60 "$1"
}

start_args=()
start() {  # in the current directory, with the given locale, on start_args
    NAMWANDEL_STATE_DUMP="$state" LANG="${1:-C.UTF-8}" LC_ALL= LANGUAGE= \
        QT_QPA_PLATFORM=xcb "$program" "${start_args[@]}" >"$work/program.log" 2>&1 &
    pid=$!
    barrier=0
    wid=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name "Wobs' Namwandel" |
        head -1) || fail "the window did not appear"
    expect title "Wobs' Namwandel 0.2.3"
    # The pointer over the window gives it the keyboard (no window manager here).
    xdotool mousemove --window "$wid" 5 300
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

mkdir "$work/data"
cd "$work/data"

case "$scenario" in
keyfilters)
    start
    # The counter example takes digits only, yet Delete deletes and Tab leaves.
    click beispiel
    expect focus beispiel
    keys End BackSpace BackSpace BackSpace BackSpace
    expect beispiel ""
    typed "12a3"
    expect beispiel "123"
    keys Home Delete
    expect beispiel "23"
    keys Tab
    expect focus zusatz
    expect beispiel "23"

    # Under "Ausdruck einfügen" the position takes digits: 3, Tab, 7 is no 37.
    click tab2
    expect page 2
    click modifikation
    keys Down Down
    expect modifikation "Ausdruck einfügen"
    click modausdr2
    expect focus modausdr2
    typed "3"
    keys Tab
    typed "7"
    expect modausdr2 "3"
    [ "$(get focus)" != modausdr2 ] || fail "Tab did not leave the position field"

    # Under "Dateinamen kürzen" the length: Backspace dropped, Delete deletes.
    click modifikation
    keys Down
    expect modifikation "Dateinamen kürzen"
    click modausdr1
    typed "12x"
    expect modausdr1 "12"
    keys BackSpace
    keys Home Delete
    expect modausdr1 "2"
    ;;

spinner)
    for i in 0 1 2 3 4 5 6 7 8 9; do : >"f$i.txt"; done
    start
    click spin
    expect focus spin
    keys End BackSpace BackSpace BackSpace
    expect spin.text ""
    # 12 over 10 entries is taken as typed: the first entry only.
    typed "12"
    expect spin.text "12"
    expect title "Wobs' Namwandel 0.2.3 --- 1 Datei markiert ---"
    expect selected 1
    # Emptied at one stroke, it counts as nothing; leaving restores it,
    # brought within the limit.
    keys End shift+Home BackSpace
    expect spin.text ""
    settle
    expect title "Wobs' Namwandel 0.2.3 --- 1 Datei markiert ---"
    keys Tab
    expect spin.value 10
    expect title "Wobs' Namwandel 0.2.3 --- 1 Datei markiert ---"
    click spin
    keys End shift+Home
    typed "3"
    expect title "Wobs' Namwandel 0.2.3 --- 4 Dateien markiert ---"
    expect selected 4
    ;;

tree)
    mkdir -p baum/a/b/c
    ln -s ../.. baum/a/b/zurueck  # a cycle below a
    host=$(pwd -P)/baum
    start
    # Double click opens each node on the way down and edits no label.
    path="C:"
    line=$(expect_line "^node=C:\|")
    IFS='|' read -r _ rect _ _ <<<"$line"
    # shellcheck disable=SC2046
    click_at $(centre_of "$rect") 2
    [ "$(node_field "C:" 3)" = 1 ] || expect_line "^node=C:\|[^|]*\|1\|" >/dev/null
    IFS=/ read -r -a parts <<<"${host#/}"
    for part in "${parts[@]}"; do
        path="$path\\$part"
        expect_line "^node=$(printf '%s' "$path" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\|" >/dev/null
        # Scroll the node into view with the mouse wheel, as a user would.
        IFS=, read -r tx ty tw th <<<"$(get at.tree)"
        for _ in $(seq 200); do
            rect=$(node_field "$path" 2)
            IFS=, read -r x y w h <<<"$rect"
            if [ "$y" -lt $((ty + 4)) ]; then
                xdotool mousemove --window "$wid" $((tx + tw / 2)) $((ty + th / 2)) click 4
            elif [ $((y + h)) -gt $((ty + th - 20)) ]; then
                xdotool mousemove --window "$wid" $((tx + tw / 2)) $((ty + th / 2)) click 5
            else
                break
            fi
            # The node's place once the tree has scrolled.
            settle
        done
        # shellcheck disable=SC2046
        click_at $(centre_of "$rect") 2
        poll node_is "$path" 1 || fail "double click did not open $path"
        expect tree.editing 0
    done
    expect frame "Dateiauswahl ($path\\)"

    # "*" on baum, closed again: one level opens, a stays closed.
    keys Left
    poll node_is "$path" 0 || fail "Left did not close $path"
    keys asterisk
    poll node_is "$path" 1 || fail "* did not open $path"
    # Whatever the key set off has run by now.
    settle
    node_is "$path\\a" 0 || fail "* opened more than one level"
    expect tree.editing 0
    kill -0 "$pid" || fail "the program ended"
    ;;

dates)
    start de_DE.UTF-8
    click tab1
    expect page 1
    # Typing with separators and without gives the same date.
    for entry in "17.05.1995:1995-05-17" "24122003:2003-12-24" "1.2.1999:1999-02-01"; do
        text=${entry%%:*}
        want=${entry#*:}
        IFS=, read -r x y w h <<<"$(get at.picker2)"
        click_at $((x + 10)) $((y + h / 2))
        expect focus picker2
        keys Home
        typed "$text"
        keys Tab
        expect picker2 "$want"
    done
    ;;

sidecars)
    # Raw photos with their sidecar files; only the raw files are marked.
    for name in IMG_0001.CR2 IMG_0001.xmp IMG_0002.CR2 IMG_0002.JPG; do
        echo "$name" >"$name"
    done
    start
    expect sidecars 0
    # Einstellunge is the menu bar's first menu; the option is its fourth item.
    click_at 30 10
    keys Down Down Down Down Return
    expect sidecars 1
    click filelist
    # The first and the third entry, each raw file.
    keys Home ctrl+Down ctrl+Down ctrl+space
    expect selected 2
    click zusatz
    expect focus zusatz
    typed "Urlaub "
    expect preview.0 "Urlaub 0001.cr2"
    click apply
    expect undo 1
    want="Urlaub 0001.cr2 Urlaub 0001.xmp Urlaub 0002.JPG Urlaub 0002.cr2 "
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "$want" ] || fail "renamed to: $(ls)"
    [ "$(cat "Urlaub 0001.xmp")" = IMG_0001.xmp ] || fail "contents moved"
    click filelist
    keys ctrl+z
    expect undo 0
    want="IMG_0001.CR2 IMG_0001.xmp IMG_0002.CR2 IMG_0002.JPG "
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "$want" ] || fail "after undo: $(ls)"
    ;;

numberdupes)
    # Two files to number and one already holding the first new name.
    for name in a.jpg b.jpg "c 0001.jpg"; do echo "$name" >"$name"; done
    start
    expect numberdupes 0
    click filelist
    keys Home ctrl+Down ctrl+space
    expect selected 2
    click zusatz
    expect focus zusatz
    typed "c "
    expect preview.0 "c 0001.jpg"
    expect preview.header "Neuer Name (1 Konflikt)"
    # The option is the fifth item of Einstellunge, the menu bar's first menu.
    click_at 30 10
    keys Down Down Down Down Down Return
    expect numberdupes 1
    expect preview.0 "c 0001 (2).jpg"
    expect preview.1 "c 0002.jpg"
    expect preview.header "Neuer Name"
    click apply
    expect undo 1
    want="c 0001 (2).jpg c 0001.jpg c 0002.jpg "
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "$want" ] || fail "renamed to: $(ls)"
    [ "$(cat "c 0001 (2).jpg")" = a.jpg ] || fail "contents moved"
    [ "$(cat "c 0001.jpg")" = "c 0001.jpg" ] || fail "the file in the way was replaced"
    click filelist
    keys ctrl+z
    expect undo 0
    want="a.jpg b.jpg c 0001.jpg "
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "$want" ] || fail "after undo: $(ls)"
    ;;

batch)
    for name in b.jpg a.jpg; do echo "$name" >"$name"; done
    start
    # Mark all, type the addition: the preview follows the typing.
    click filelist
    keys ctrl+a
    expect selected 2
    click zusatz
    expect focus zusatz
    typed "Neu "
    expect preview.0 "Neu 0001.jpg"
    expect preview.1 "Neu 0002.jpg"
    expect undo 0
    click apply
    expect selected 0
    expect undo 1
    [ "$(ls | tr '\n' ' ')" = "Neu 0001.jpg Neu 0002.jpg " ] || fail "renamed to: $(ls)"
    [ "$(cat "Neu 0001.jpg")" = a.jpg ] || fail "contents moved"
    # Ctrl+Z in the field just typed into takes back the typing; the batch
    # stays.
    expect focus zusatz
    keys ctrl+z
    expect zusatz ""
    expect undo 1
    [ "$(ls | tr '\n' ' ')" = "Neu 0001.jpg Neu 0002.jpg " ] || fail "typing undo renamed: $(ls)"
    # In the file list Ctrl+Z takes the batch back and says so.
    click filelist
    expect focus filelist
    keys ctrl+z
    expect undo 0
    expect panel0 "Rückgängig gemacht: 2 Einträge"
    [ "$(ls | tr '\n' ' ')" = "a.jpg b.jpg " ] || fail "after undo: $(ls)"
    [ "$(cat a.jpg)" = a.jpg ] || fail "contents after undo"
    # Ctrl+Y applies it again.
    expect redo 1
    keys ctrl+y
    expect panel0 "Wiederholt: 2 Einträge"
    expect redo 0
    expect undo 1
    [ "$(ls | tr '\n' ' ')" = "Neu 0001.jpg Neu 0002.jpg " ] || fail "after redo: $(ls)"
    [ "$(cat "Neu 0001.jpg")" = a.jpg ] || fail "contents after redo"
    ;;

compose)
    # A keyboard with dead keys (US international: dead circumflex and
    # diaeresis as on a German one) and a Compose key, and Qt's compose input
    # method: dead keys and Compose reach the fields as input method commits.
    command -v setxkbmap >/dev/null || fail "setxkbmap is missing (x11-xkb-utils)"
    setxkbmap -layout us -variant intl -option compose:ralt || fail "setxkbmap"
    export QT_IM_MODULE=compose
    start
    # The input method reads its tables on first use; a circumflex a that
    # arrives shows it is composing.
    click zusatz
    expect focus zusatz
    for _ in $(seq 5); do
        keys dead_circumflex a
        settle
        [ "$(get zusatz)" = "â" ] && break
        keys End shift+Home BackSpace
        expect zusatz ""
    done
    expect zusatz "â"
    keys BackSpace
    expect zusatz ""

    click beispiel
    expect focus beispiel
    keys End BackSpace BackSpace BackSpace BackSpace
    expect beispiel ""
    # ^ 2 composes the superscript two, ^ a a circumflex: no digits 0 to 9.
    keys 1 dead_circumflex 2 dead_circumflex a 3
    expect beispiel "13"
    click zusatz
    expect focus zusatz
    # Dead diaeresis and blank give a double quotation mark, Compose / / a
    # backslash: both reserved. The circumflex a is taken.
    typed "Foto"
    keys dead_diaeresis space x dead_circumflex a Multi_key slash slash
    keys y
    expect zusatz "Fotoxây"
    ;;

startfolder)
    # Started on a folder, as a file manager's "open with" does: that folder
    # is the chosen one, so its name becomes the addition.
    mkdir -p "Ferien/Urlaub 2026"
    : >"Ferien/Urlaub 2026/bild.jpg"
    host=$(pwd -P)/Ferien/Urlaub\ 2026
    cd /
    start_args=("$host")
    start
    expected="C:${host//\//\\}"
    expect frame "Dateiauswahl ($expected\\)"
    expect tree.current "$expected\\"
    expect_line "^node=$(printf '%s' "$expected" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\|[0-9]" >/dev/null
    click checkbox1
    expect zusatz "Urlaub 2026 "
    ;;

walk)
    # Enough folders that marking them all lasts well past the half second
    # after which the window paints again and listens for Escape. Made in one
    # call; each folder costs its removal a block to free, the bulk of this
    # test's time on a disk that discards freed blocks.
    mkdir -p baum
    (cd baum && mkdir -p d{000..599}/e{00..99})
    total=$((1 + 600 + 600 * 100))
    start
    # Extras, its first command: mark every folder below.
    keys alt
    keys Right Down Return
    # The walk runs on while this script looks, and may end before Escape
    # reaches it on a busy machine. So the program is held still while its
    # state is read, and Escape is pressed while it is held: once it goes
    # on, its next look at the keyboard finds Escape, with the walk still
    # running.
    walking() {
        kill -STOP "$pid"
        grep -m1 -E "^title=Wobs' Namwandel 0\.2\.3 --- Suche läuft: [0-9]+" "$state" && return 0
        kill -CONT "$pid"
        return 1
    }
    poll walking >/dev/null || fail "the walk did not show its running count"
    keys Escape
    # Sent and taken by the X server before the program goes on.
    xdotool getwindowname "$wid" >/dev/null
    kill -CONT "$pid"
    line=$(expect_line "^title=Wobs' Namwandel 0\.2\.3 --- Suche abgebrochen: [0-9]+ Verzeichnisse markiert ---$")
    found=$(sed -E 's/.*: ([0-9]+) Verz.*/\1/' <<<"$line")
    [ "$found" -gt 0 ] && [ "$found" -lt "$total" ] || fail "walk ended with $found folders"
    expect selected "$found"
    kill -0 "$pid" || fail "the program ended"
    ;;

capturedates)
    # Photos made here with exiv2 (NAMWANDEL_MAKEPHOTO, built with the
    # tests): one with an offset, one on the local wall clock, and a file
    # with no capture time, all written long ago.
    maker=${NAMWANDEL_MAKEPHOTO:?the photo maker is not named}
    export TZ=Europe/Berlin
    "$maker" a.jpg "2021:05:06 07:08:09" "+02:00" || fail "no photo a.jpg"
    "$maker" b.jpg "2021:12:24 18:30:00" || fail "no photo b.jpg"
    echo "kein Foto" >c.jpg
    touch -d "@946684800" a.jpg b.jpg c.jpg
    start
    click filelist
    keys ctrl+a
    expect selected 3
    # The option is picked with the arrow keys from the random dates.
    click tab1
    expect page 1
    click radio3
    expect focus radio3
    keys Down Down
    expect focus radio4
    expect preview.2 "Kein Aufnahmedatum"
    expect preview.header "Neues Datum (1 Konflikt)"
    click apply
    expect selected 0
    expect panel1 "1 ohne Aufnahmedatum übersprungen."
    want_a=$(date -u -d "2021-05-06 05:08:09" +%s)
    want_b=$(date -d "2021-12-24 18:30:00" +%s)
    [ "$(stat -c %Y a.jpg)" = "$want_a" ] || fail "a.jpg has $(stat -c %y a.jpg)"
    [ "$(stat -c %Y b.jpg)" = "$want_b" ] || fail "b.jpg has $(stat -c %y b.jpg)"
    [ "$(stat -c %Y c.jpg)" = 946684800 ] || fail "c.jpg has $(stat -c %y c.jpg)"
    # Undo gives the old times back.
    click filelist
    keys ctrl+z
    expect undo 0
    for name in a.jpg b.jpg c.jpg; do
        [ "$(stat -c %Y "$name")" = 946684800 ] || fail "$name after undo: $(stat -c %y "$name")"
    done
    ;;

order)
    # Three photos taken in the order b, c, a, written in the order of their
    # names, and a file with no capture time, which comes last.
    maker=${NAMWANDEL_MAKEPHOTO:?the photo maker is not named}
    "$maker" a.jpg "2021:05:06 12:00:00" || fail "no photo a.jpg"
    "$maker" b.jpg "2021:05:06 08:00:00" || fail "no photo b.jpg"
    "$maker" c.jpg "2021:05:06 10:00:00" || fail "no photo c.jpg"
    echo "kein Foto" >0.jpg
    touch -d "@946684800" 0.jpg
    touch -d "@946684801" a.jpg
    touch -d "@946684802" b.jpg
    touch -d "@946684803" c.jpg
    declare -A sum
    for name in 0.jpg a.jpg b.jpg c.jpg; do
        sum[${name%.jpg}]=$(md5sum <"$name")
    done
    # The folder chosen in the tree, as the command line does it.
    start_args=("$(pwd -P)")
    start
    expect_line "^frame=.*$(basename "$(pwd -P)")" >/dev/null
    click filelist
    keys ctrl+a
    expect selected 4
    expect list.0 "0.jpg"
    expect namealt "0.jpg"
    # A click opens the pick-only box's list; the keys pick in it.
    click reihenfolge
    keys Down Down Return
    expect reihenfolge "Aufnahmedatum"
    expect focus reihenfolge
    expect list.0 "b.jpg"
    expect list.1 "c.jpg"
    expect list.2 "a.jpg"
    expect list.3 "0.jpg"
    expect namealt "b.jpg"
    click zusatz
    expect focus zusatz
    typed "Urlaub "
    expect zusatz "Urlaub "
    expect nameneu "Urlaub 0001.jpg"
    expect preview.0 "Urlaub 0001.jpg"
    expect preview.3 "Urlaub 0004.jpg"
    click apply
    expect selected 0
    i=1
    for name in b c a 0; do
        new="Urlaub 000$i.jpg"
        [ -f "$new" ] || fail "no $new: $(ls)"
        [ "$(md5sum <"$new")" = "${sum[$name]}" ] || fail "$new is not $name.jpg"
        i=$((i + 1))
    done
    [ -z "$(ls [0abc].jpg 2>/dev/null)" ] || fail "left under the old names: $(ls)"
    ;;

regex)
    # A regular expression typed with its special characters into the real
    # window: refused while it does not compile, then applied.
    for name in IMG_0012.jpg DSC_007.JPEG notiz.txt; do echo "$name" >"$name"; done
    start
    click filelist
    keys ctrl+a
    expect selected 3
    click tab2
    expect page 2
    click modifikation
    # The fourteenth item.
    keys Down Down Down Down Down Down Down Down Down Down Down Down Down
    expect modifikation "Regulären Ausdruck ersetzen"
    click modausdr1
    expect focus modausdr1
    typed '(?i)^(img|dsc)_0*(\d+'
    expect modausdr1 '(?i)^(img|dsc)_0*(\d+'
    # Qt's reason comes in the program's language; the place after it.
    refusal='Ungültiger regulärer Ausdruck: .+ \(Stelle 22\)$'
    expect_line "^preview.header=$refusal"
    click apply
    expect_line "^panel0=$refusal"
    expect focus modausdr1
    expect selected 3
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "DSC_007.JPEG IMG_0012.jpg notiz.txt " ] ||
        fail "renamed while refused: $(ls)"
    keys End
    typed ')\.(jpe?g)$'
    expect modausdr1 '(?i)^(img|dsc)_0*(\d+)\.(jpe?g)$'
    click modausdr2
    expect focus modausdr2
    # The replacement keeps the name filter: * and | are dropped.
    typed 'Urlaub* $2|.$3'
    expect modausdr2 'Urlaub $2.$3'
    expect preview.0 "Urlaub 7.JPEG"
    expect preview.1 "Urlaub 12.jpg"
    expect preview.2 "notiz.txt"
    click apply
    expect selected 0
    expect panel1 "Ausdruck 2 mal ersetzt."
    want="Urlaub 12.jpg Urlaub 7.JPEG notiz.txt "
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "$want" ] || fail "renamed to: $(ls)"
    [ "$(cat "Urlaub 7.JPEG")" = DSC_007.JPEG ] || fail "contents moved"
    ;;

presets)
    # A preset as the window saves one, the way a user copies it from another
    # machine; loaded with keys from the Extras menu, run, and taken back
    # from the command line.
    mkdir -p "$XDG_CONFIG_HOME/namwandel/vorlagen"
    cat >"$XDG_CONFIG_HOME/namwandel/vorlagen/Woche.ini" <<'INI'
[Vorlage]
Version=1
Register=Modifikationen

[Namen]
Zaehlweise=numerisch
Beispiel=0001
Zusatz=
Erweiterung=
VerzeichnisnameAlsZusatz=false
Reihenfolge=Name

[Datum]
Auswahl=Zuf\xe4llig
Datum=2026-03-10
Von=2024-03-10
Bis=2026-03-10

[Modifikationen]
Modifikation=Ausdruck ersetzen
Parameter1=IMG
Parameter2=Rom
GiltFuer=Nur Name

[Einstellungen]
Umbenennungsketten=true
Begleitdateien=false
GleicheNamenNummerieren=false
INI
    touch IMG_1.jpg IMG_2.jpg
    start
    expect page 0
    # Extras, then up from its first item round to the last ones: "Vorlage
    # laden" opens to the right, its first preset is picked.
    keys alt
    keys Right Down
    keys Up Up Right Return
    expect panel0 "Vorlage „Woche“ geladen."
    expect page 2
    expect modifikation "Ausdruck ersetzen"
    expect modausdr1 "IMG"
    expect modausdr2 "Rom"
    click filelist
    keys ctrl+a
    expect selected 2
    expect preview.0 "Rom_1.jpg"
    click apply
    expect selected 0
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "Rom_1.jpg Rom_2.jpg " ] || fail "renamed to: $(ls)"
    # The window's batch goes back from the command line: one journal.
    env -u DISPLAY "$program" --rueckgaengig >"$work/undo.txt" 2>&1 || fail "undo: $(cat "$work/undo.txt")"
    [ "$(LC_ALL=C ls | tr '\n' ' ')" = "IMG_1.jpg IMG_2.jpg " ] || fail "taken back to: $(ls)"
    ;;

*)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
echo "passed: $scenario"
