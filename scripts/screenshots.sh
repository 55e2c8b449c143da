#!/bin/sh
# Takes the README's screenshots of the real program in a virtual X server:
# a light palette, a dark one (Fusion with the dark colours a KDE desktop
# hands to Qt programs) and a screen scaled twice (QT_SCALE_FACTOR=2 on a
# 1600 x 1000 screen, the window placed by the program itself). Each lists
# a small demonstration folder in the details view. A fourth, on the light
# palette, shows the line for typing a path (Ctrl+L) completing folder names.
#
# Usage: scripts/screenshots.sh [BROVIA] [OUTPUT_DIR]
#   defaults: build/app/brovia and docs/
#
# Needs xvfb-run, xdotool and ImageMagick (import), as tests/e2e_xvfb.sh.

set -eu

cd "$(dirname "$0")/.."
BROVIA=${1:-build/app/brovia}
OUT=${2:-docs}
case "$BROVIA" in /*) ;; *) BROVIA="$PWD/$BROVIA" ;; esac
case "$OUT" in /*) ;; *) OUT="$PWD/$OUT" ;; esac

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    # Away from /tmp, whose many entries would fill the tree.
    work=$(mktemp -d /var/tmp/brovia-shots.XXXXXX)
    trap 'rm -rf "$work"' EXIT INT TERM
    demo="$work/Projects/Brovia"
    mkdir -p "$demo/Docs" "$demo/Sources" "$demo/Pictures"
    printf 'Oru Brovia\n' >"$demo/README.txt"
    printf 'all:\n\ttrue\n' >"$demo/Makefile"
    printf 'program Brovia;\nbegin\nend.\n' >"$demo/Brovia.dpr"
    printf 'unit BroviaFrm;\nend.\n' >"$demo/BroviaFrm.pas"
    head -c 20000 /dev/zero >"$demo/Brovia.res"
    printf 'a,b\n1,2\n' >"$demo/data.csv"
    ln -s README.txt "$demo/LIESMICH.txt"
    ln -s Sources "$demo/src"
    ln -s gone.txt "$demo/broken-link"

    # The colours a KDE desktop keeps for its dark scheme, read by Qt's KDE
    # platform theme.
    dark="$work/dark-config"
    mkdir -p "$dark"
    cat >"$dark/kdeglobals" <<'COLOURS'
[General]
ColorScheme=BreezeDark

[KDE]
widgetStyle=Fusion

[Icons]
Theme=Adwaita

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:View]
BackgroundNormal=35,38,41
BackgroundAlternate=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177
ForegroundLink=29,153,243
ForegroundVisited=155,89,182

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
COLOURS

    export INSIDE_XVFB=1 DEMO="$demo" DARK_CONFIG="$dark"
    timeout 120 xvfb-run -a -s "-screen 0 1000x640x24 -nolisten tcp" sh "$0" "$BROVIA" "$OUT" light
    timeout 120 xvfb-run -a -s "-screen 0 1000x640x24 -nolisten tcp" sh "$0" "$BROVIA" "$OUT" dark
    timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" sh "$0" "$BROVIA" "$OUT" 2x
    timeout 120 xvfb-run -a -s "-screen 0 1000x640x24 -nolisten tcp" sh "$0" "$BROVIA" "$OUT" location
    exit 0
fi

# --- Inside the virtual X server: one screenshot ---------------------------------
KIND=$3
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
unset QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME
case "$KIND" in
    dark)
        export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 XDG_CONFIG_HOME="$DARK_CONFIG"
        ;;
    2x)
        export QT_SCALE_FACTOR=2
        ;;
esac

"$BROVIA" -style Fusion "$DEMO" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT INT TERM
tries=300
window=
while [ -z "$window" ] && [ "$tries" -gt 0 ]; do
    window=$(xdotool search --onlyvisible --name '^oru Brovia$' 2>/dev/null | head -n 1) || true
    sleep 0.1
    tries=$((tries - 1))
done
[ -n "$window" ] || { echo "screenshots: no window" >&2; exit 1; }
if [ "$KIND" != 2x ]; then
    # No window manager: the window takes the whole screen.
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" 1000 640
fi
sleep 1
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key alt+v
sleep 0.4
xdotool key d
sleep 1
if [ "$KIND" = location ]; then
    # The folder's own path, then the folders it holds offered to complete it.
    xdotool key ctrl+l
    sleep 0.4
    xdotool key End
    sleep 1
    xdotool key BackSpace
    xdotool type --delay 60 /
    sleep 1.5
fi
import -window root "$OUT/screenshot-$KIND.png"
echo "screenshots: $OUT/screenshot-$KIND.png"
