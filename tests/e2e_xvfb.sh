#!/bin/sh
# End-to-end check of the real program in a virtual X server: start it in a
# sub-directory of a directory with a few files, drive it as a user would
# (pick the parent directory in the path selector so that the tree and the
# list follow, then choose View, Details by keyboard), take a screenshot and
# check that a window came up, the picture is not blank and the list shows a
# file without an extension ("Makefile") under "All files (*.*)", read from
# the screenshot by OCR. Then type a folder's name in the list and press
# Enter: the folder's file must show; Backspace goes back up. Then Enter on
# a file row opens it in the default application, a stand-in set up by this
# script (a desktop entry and mimeapps.list in its own XDG folders), which
# writes down the path it was given; Alt+Left and Alt+Right go back and
# forward; Ctrl+L takes a typed path, which is listed, and a missing one,
# which the window says is missing. Then close the window as its user would, through the window manager's close request, and
# check that the program ends by itself with status 0 and without a sanitizer
# report; the time from the close request to the program's end is printed.
# A second run starts with a folder given on the command line, which must be
# listed at once, with the keyboard focus in the list (typing a name selects
# its row), and takes a file dragged from another program (DRAG_SOURCE, a
# small Qt program of the tests) onto the list in the large-icon view. A
# third run starts with a missing folder, which the window must say is
# missing. --help and --version must answer without a display. The
# program's own output is shown at the end in every case.
#
# Usage: e2e_xvfb.sh BROVIA DRAG_SOURCE [SCREENSHOT.png]
#   BROVIA       the program to start
#   DRAG_SOURCE  tests/e2e_drag_source.cpp built: drags the files it is given
#   SCREENSHOT   where to keep the screenshot (default: a temporary file)
#
# Needs xvfb-run, xdotool, ImageMagick (import, convert), tesseract, python3
# (for x11_close_window.py), xdg-open and file (the desktop's opener and the
# type it goes by). Every wait is bounded, and the program is ended in
# any case.

set -u

if [ "${1:-}" = "--inside" ]; then
    inside=1
    shift
else
    inside=0
fi

BROVIA=${1:?usage: e2e_xvfb.sh BROVIA DRAG_SOURCE [SCREENSHOT.png]}
DRAG_SOURCE=${2:?usage: e2e_xvfb.sh BROVIA DRAG_SOURCE [SCREENSHOT.png]}
SHOT=${3:-}

fail() {
    echo "e2e_xvfb: FAIL: $*" >&2
    exit 1
}

# --- Outside: prepare a directory and start a virtual X server --------------
if [ "$inside" -eq 0 ]; then
    for tool in xvfb-run xdotool import convert tesseract python3 xdg-open file; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
    done
    [ -x "$BROVIA" ] || fail "no program at $BROVIA"
    [ -x "$DRAG_SOURCE" ] || fail "no drag source at $DRAG_SOURCE"
    script=$0
    case "$script" in /*) ;; *) script="$PWD/$script" ;; esac
    case "$BROVIA" in /*) ;; *) BROVIA="$PWD/$BROVIA" ;; esac
    case "$DRAG_SOURCE" in /*) ;; *) DRAG_SOURCE="$PWD/$DRAG_SOURCE" ;; esac
    if [ -n "$SHOT" ]; then
        case "$SHOT" in /*) ;; *) SHOT="$PWD/$SHOT" ;; esac
    fi

    work=$(mktemp -d "${TMPDIR:-/tmp}/brovia-e2e.XXXXXX") || fail "no temporary directory"
    trap 'rm -rf "$work"' EXIT INT TERM
    home="$work/Projects/Brovia"
    mkdir -p "$home/Docs" "$home/Sources" "$home/Pictures"
    printf 'Oru Brovia\n' >"$home/README.txt"
    printf 'todo\n' >"$home/notes.txt"
    printf 'program Brovia;\nbegin\nend.\n' >"$home/Brovia.dpr"
    printf 'unit BroviaFrm;\ninterface\nimplementation\nend.\n' >"$home/BroviaFrm.pas"
    printf 'unit FileList;\ninterface\nimplementation\nend.\n' >"$home/FileList.pas"
    head -c 20000 /dev/zero >"$home/Brovia.res"
    printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' >"$home/logo.svg"
    printf 'a,b\n1,2\n' >"$home/data.csv"
    printf '{}\n' >"$home/config.json"
    printf 'all:\n\ttrue\n' >"$home/Makefile"
    printf 'unit Sorting;\ninterface\nimplementation\nend.\n' >"$home/Sources/Sorting.pas"
    printf 'to do\n' >"$home/Sources/Notes.txt"
    printf 'manual\n' >"$home/Docs/Manual.txt"

    # The default application for text files, a stand-in that writes down
    # the path it was asked to open; found through XDG folders of the test's
    # own, so the machine's settings play no part.
    mkdir -p "$work/bin" "$work/data/applications" "$work/config"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/opened.new"\nmv "%s/opened.new" "%s/opened"\n' \
        "$work" "$work" "$work" >"$work/bin/e2e-opener"
    chmod +x "$work/bin/e2e-opener"
    printf '[Desktop Entry]\nType=Application\nName=E2E Opener\nExec=%s %%f\nMimeType=text/plain;\n' \
        "$work/bin/e2e-opener" >"$work/data/applications/e2e-opener.desktop"
    printf '[Default Applications]\ntext/plain=e2e-opener.desktop\n' >"$work/config/mimeapps.list"
    cp "$work/config/mimeapps.list" "$work/data/applications/mimeapps.list"
    XDG_DATA_HOME="$work/data"
    XDG_CONFIG_HOME="$work/config"
    E2E_OPENED="$work/opened"
    export XDG_DATA_HOME XDG_CONFIG_HOME E2E_OPENED
    # No desktop is named, so the opener goes by mimeapps.list alone.
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

    # Tesseract's OpenMP threads spin for each other: on two busy cores one
    # reading took 6 s against 1 s on a single thread.
    OMP_THREAD_LIMIT=1
    export OMP_THREAD_LIMIT

    [ -n "$SHOT" ] || SHOT="$work/screenshot.png"
    cd "$home/Sources" || fail "cannot enter $home/Sources"
    # -noreset: the server otherwise resets when its last client leaves
    # (here, each time a program of the check ends), and a program started
    # while it resets is turned away ("could not connect to display").
    timeout 180 xvfb-run -a -s "-screen 0 1000x700x24 -nolisten tcp -noreset" \
        sh "$script" --inside "$BROVIA" "$DRAG_SOURCE" "$SHOT"
    status=$?
    [ "$status" -eq 124 ] && fail "timed out"
    [ "$status" -eq 0 ] || exit "$status"
    echo "e2e_xvfb: screenshot $SHOT"
    exit 0
fi

# --- Inside the virtual X server ---------------------------------------------

# The program must use this X server, whatever platform the caller's
# environment asks Qt for (CI often sets QT_QPA_PLATFORM=offscreen).
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM

log="${TMPDIR:-/tmp}/brovia-e2e-$$.log"

# Waits up to $1 tenths of a second for the program's main window.
find_window() {
    tries=$1
    while [ "$tries" -gt 0 ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        id=$(xdotool search --onlyvisible --name '^oru Brovia$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# Gives the program time to handle what was sent: its state cannot be
# observed from outside.
settle() { sleep "${1:-0.6}"; }

"$BROVIA" >"$log" 2>&1 &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null
    tries=30
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    kill -9 "$pid" 2>/dev/null
    if [ -s "$log" ]; then
        echo "e2e_xvfb: the program's output:"
        sed 's/^/    /' "$log"
    fi
    rm -f "$log"
}
trap cleanup EXIT INT TERM

window=$(find_window 300) || {
    fail "the program did not come up (no window named \"oru Brovia\")"
}

# No window manager runs here: place the window and give it the focus.
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 700
settle
xdotool windowfocus "$window" 2>/dev/null
settle 0.3

# The path selector is the first control of the first toolbar, just below
# the menu bar. A click opens its list with the current directory marked;
# Up and Enter pick the parent directory, which the tree and the list follow.
xdotool mousemove --window "$window" 90 42 click 1
settle
xdotool key Up Return
settle 1

# View, Details, by the menu's accelerators.
xdotool key alt+v
settle 0.4
xdotool key d
settle 1

kill -0 "$pid" 2>/dev/null || fail "the program ended while being driven"

import -window root "$SHOT" || fail "no screenshot"
colours=$(convert "$SHOT" -format %k info:) || fail "cannot read the screenshot"
echo "e2e_xvfb: window $window, screenshot with $colours colours"
[ "$colours" -ge 20 ] || fail "the screenshot is blank ($colours colours)"

# The list's rows, read back from the picture: enlarged for the OCR.
text=$(convert "$SHOT" -resize 200% png:- | tesseract stdin stdout 2>/dev/null) || fail "OCR failed"
for name in Makefile README.txt; do
    printf '%s\n' "$text" | grep -q "$name" || {
        printf '%s\n' "$text" >&2
        fail "\"$name\" is not shown in the list"
    }
done

# Reads the screen by OCR into $text.
read_screen() {
    import -window root "$work_shot" || fail "no screenshot"
    text=$(convert "$work_shot" -resize 200% png:- | tesseract stdin stdout 2>/dev/null) || fail "OCR failed"
}
work_shot="${TMPDIR:-/tmp}/brovia-e2e-$$.png"

# wait_for_text SECONDS TEXT MESSAGE: reads the screen once a second until
# TEXT shows, for what the program does in the background; fails with
# MESSAGE after SECONDS.
wait_for_text() {
    tries=$1
    while :; do
        settle 1
        read_screen
        printf '%s\n' "$text" | grep -q "$2" && return 0
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] && continue
        printf '%s\n' "$text" >&2
        fail "$3"
    done
}

# open_row LETTER: selects the row whose name starts with LETTER by typing
# it, presses Enter and waits up to 10 s for the stand-in default
# application to write down what it was given.
open_row() {
    xdotool key "$1"
    settle 0.4
    xdotool key Return
    tries=100
    while [ ! -f "$E2E_OPENED" ] && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

# Enter on a folder row lists that folder. A click on the empty part of the
# list gives it the focus; typing the name's first letter selects the row
# (one letter each time, each the start of one name only: the letters of a
# longer word may reach a busy program too far apart to make one word).
xdotool mousemove --window "$window" 600 600 click 1
settle 0.4
xdotool key S
settle 0.4
xdotool key Return
settle 1
read_screen
printf '%s\n' "$text" | grep -q 'Sorting.pas' || {
    printf '%s\n' "$text" >&2
    fail "Enter on the folder row \"Sources\" did not list it"
}
# Backspace goes back up, as the go-up button does.
xdotool key BackSpace
settle 1
read_screen
printf '%s\n' "$text" | grep -q 'Makefile' || {
    printf '%s\n' "$text" >&2
    fail "Backspace did not go back up to the parent folder"
}

# --- Live rows: a file made in the listed folder shows without F5 ---------
# The listed folder is the parent of the one the program started in.
printf 'new\n' >"$(dirname "$PWD")/Freshly.txt"
wait_for_text 20 'Freshly.txt' "a file made in the listed folder did not show in the list"

# --- Enter on a file row opens it in the default application --------------
open_row R
[ -f "$E2E_OPENED" ] || fail "Enter on README.txt started no default application"
opened=$(cat "$E2E_OPENED")
[ "$opened" = "$(dirname "$PWD")/README.txt" ] || fail "the default application was given \"$opened\""
echo "e2e_xvfb: Enter opened README.txt in the default application"

# --- Back and Forward -------------------------------------------------------
# The folders so far: the parent, then Sources (Enter), then the parent again
# (Backspace). Back returns to Sources, Forward to the parent.
xdotool key alt+Left
wait_for_text 20 'Sorting.pas' "Alt+Left did not go back to Sources"
xdotool key alt+Right
wait_for_text 20 'Makefile' "Alt+Right did not go forward to the parent folder"

# --- A typed path -------------------------------------------------------------
xdotool key ctrl+l
settle 0.4
xdotool type --delay 40 "$(dirname "$PWD")/Docs"
xdotool key Return
wait_for_text 20 'Manual' "the path typed after Ctrl+L was not listed"
xdotool key ctrl+l
settle 0.4
xdotool type --delay 40 "$(dirname "$PWD")/Nowhere"
xdotool key Return
wait_for_text 20 'no such folder' "a missing folder typed after Ctrl+L was not said to be missing"
xdotool key Escape
settle 0.4
echo "e2e_xvfb: back, forward and a typed path listed their folders"

# Closes the window as its user would. The program must end by itself; a
# watchdog ends it after 20 s (its output goes nowhere, so that no pipe is
# held open after it).
close_and_wait() {
    python3 "$(dirname "$0")/x11_close_window.py" "$window" || fail "cannot ask the window to close"
    asked=$(date +%s%N)
    (sleep 20; kill -9 "$pid") >/dev/null 2>&1 &
    watchdog=$!
    wait "$pid"
    status=$?
    ended=$(date +%s%N)
    kill "$watchdog" 2>/dev/null
    # A figure to read, not a limit: machines are shared and noisy.
    echo "e2e_xvfb: the program ended $(( (ended - asked) / 1000000 )) ms after the close request"
    [ "$status" -ne 137 ] || fail "the program did not end after its window was closed"
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    if grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
        fail "a sanitizer reported an error (see the program's output)"
    fi
}
close_and_wait
echo "e2e_xvfb: the program ended normally after its window was closed"

# --- Answers without a display --------------------------------------------------
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$BROVIA" --help 2>&1 | grep -q 'DIRECTORY' ||
    fail "--help does not name the DIRECTORY argument without a display"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$BROVIA" --version 2>&1 | grep -q '^Oru Brovia [0-9]' ||
    fail "--version does not answer without a display"

# --- A folder on the command line ---------------------------------------------
"$BROVIA" ../Sources >"$log" 2>&1 &
pid=$!
window=$(find_window 300) || fail "the program did not come up with a folder argument"
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 700
# The tree walks down to the folder in the background: give it a few
# seconds on a busy machine.
wait_for_text 20 'Sorting.pas' "the folder given on the command line is not listed"
echo "e2e_xvfb: a folder given on the command line is listed at start"

# The keyboard focus is in the list: a typed name selects its row, and Enter
# on a file row opens it (the stand-in default application writes it down).
# No window manager runs here to give the new window the X focus.
xdotool windowfocus "$window" 2>/dev/null
settle 0.3
rm -f "$E2E_OPENED"
open_row N
[ "$(cat "$E2E_OPENED" 2>/dev/null)" = "$PWD/Notes.txt" ] ||
    fail "typing a name right after the start did not reach the list"
echo "e2e_xvfb: typing right after the start selects a row in the list"

# A file dragged from another program onto the list in the large-icon view
# (the view the program starts in) becomes a row.
"$DRAG_SOURCE" "$(dirname "$PWD")/Docs/Manual.txt" >"$log.drag" 2>&1 &
source_pid=$!
tries=100
source_window=
while [ -z "$source_window" ] && [ "$tries" -gt 0 ]; do
    source_window=$(xdotool search --onlyvisible --name '^brovia-e2e-drag-source$' 2>/dev/null | head -n 1)
    sleep 0.1
    tries=$((tries - 1))
done
[ -n "$source_window" ] || fail "the drag source did not come up"
xdotool windowmove "$source_window" 800 560
settle 0.6
xdotool mousemove 880 600 mousedown 1
settle 0.3
# Through the list in small steps, as a hand moves, then let go over it.
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((880 - step * 60)) $((600 - step * 30))
    sleep 0.1
done
xdotool mouseup 1
tries=50
while ! grep -q 'dropped' "$log.drag" && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
done
grep -q '^dropped' "$log.drag" || {
    kill "$source_pid" 2>/dev/null
    cat "$log.drag" >&2
    fail "the list did not take the file dragged onto it in the large-icon view"
}
# The source stays until the list has the row: the data comes from it.
wait_for_text 20 'Manual' "the file dropped on the list shows no row"
kill "$source_pid" 2>/dev/null
rm -f "$log.drag"
echo "e2e_xvfb: a file dragged from another program onto the icon view became a row"
close_and_wait

# --- A missing folder on the command line: said in the window -----------------
"$BROVIA" ../Nowhere >"$log" 2>&1 &
pid=$!
window=$(find_window 300) || { wait "$pid"; fail "the program did not come up with a missing folder (status $?)"; }
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1000 700
wait_for_text 20 'no such folder' "the window does not say that the folder given is missing"
close_and_wait
rm -f "$work_shot"
echo "e2e_xvfb: a missing folder given on the command line is told in the window"
exit 0
