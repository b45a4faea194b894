#!/bin/sh
# Both programs tell their name and the module's version, the window
# program too where there is no display.
#   version.sh VERSION QUENZO QUENZO-CLI
set -eu
version=$1

tells() {
    expected=$1 program=$2
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1) ||
        { echo "$program --version ended with status $?: $out" >&2; return 1; }
    [ "$out" = "$expected" ] || { echo "$program --version printed \"$out\", not \"$expected\"" >&2; return 1; }
}

tells "QUENZO $version" "$2"
tells "quenzo-cli $version" "$3"
echo "both programs tell version $version"
