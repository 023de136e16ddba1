# Waiting for the state of the real program, which it writes to the file
# NAMWANDEL_STATE_DUMP names. Sourced by the scripts that drive it under a
# virtual display; they set $state to that file and define fail MESSAGE.
#
# Every wait polls the state and ends as soon as the state is there; the
# deadline only bounds a fault, so it is far beyond what a correct run on a
# loaded machine needs.
wait_seconds=${NAMWANDEL_TEST_DEADLINE:-90}

# The value of one line of the state.
get() {
    grep -m1 "^$1=" "$state" 2>/dev/null | cut -d= -f2- || true
}

# Runs the command until it succeeds; false once the deadline has passed.
poll() {
    local end=$((SECONDS + wait_seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

reads() {  # key value
    [ "$(get "$1")" = "$2" ]
}

# Waits until the line KEY reads VALUE.
expect() {
    poll reads "$1" "$2" || fail "$1 should read '$2' but reads '$(get "$1")'"
}

# Waits until the state holds a line matching the pattern; prints it.
has_line() {
    poll grep -m1 -E "$1" "$state" 2>/dev/null
}

# As has_line, but a missing line fails the test.
expect_line() {
    has_line "$1" || fail "no line matches '$1'"
}

# A tree node's line: node=PATH|x,y,w,h|expanded|children
node_field() {  # path field
    grep -m1 -F "node=$1|" "$state" | cut -d'|' -f"$2"
}

node_is() {  # path expanded(1)/closed(0)
    [ "$(node_field "$1" 3)" = "$2" ]
}

# Waits until the window has handled every key and click sent so far, and
# what they queued: it answers the barrier key Pause only after them. Where
# a step must leave something unchanged, this is the moment to look. (Pause
# is on every keymap, so xdotool sends it without remapping a key.)
barrier=0
settle() {
    barrier=$((barrier + 1))
    xdotool key Pause
    expect barrier "$barrier"
}
