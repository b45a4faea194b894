#!/usr/bin/env bash
# The manual pages, written by hand, against what the programs' --help
# lists: the same routines, the same options (every one described in the
# OPÇÕES section, and none mentioned that the program lacks), and for
# quenzo-cli the same exit statuses.
#   manpages.sh QUENZO QUENZO-CLI PACKAGING_DIR
set -euo pipefail
quenzo=$1 cli=$2 pages=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Options ("-h", "--help") standing where a line of --help names them.
helpOptions() { sed -n 's/^ *\(-[a-zA-Z?], \)\{0,1\}\(--[a-z][a-z-]*\).*/\1\2/p' | tr -d ' ' | tr ',' '\n'; }
# The page's text with troff's minus signs as plain hyphens.
plain() { sed 's/\\-/-/g' "$1"; }
# Options named anywhere in a text.
mentioned() { grep -oE '(^|[[:space:]([|"])--?[a-z][a-z-]*' | sed 's/^[^-]//'; }
# The tags (.TP's next line) of the sections whose heading begins with $2.
tags() { awk -v word="$2" '/^\.SH/ { on = index($0, ".SH " word) == 1 } on && tp { print } { tp = /^\.TP/ }' <(plain "$1"); }
# The numbers of the first line of a text holding $1.
numbersOf() { grep -m 1 -F "$1" | grep -oE '[0-9]+'; }

same() {  # what, expected file, found file
    sort -u "$2" >"$2.s"; sort -u "$3" >"$3.s"
    if ! cmp -s "$2.s" "$3.s"; then
        echo "FAIL: $1: --help's differ from the page's (< only --help, > only the page):" >&2
        diff "$2.s" "$3.s" | grep "^[<>]" >&2 || true
        failed=1
    fi
}

# quenzo-cli: the routines of --help, and the options of --help and of each routine's --help.
QT_QPA_PLATFORM=offscreen "$cli" --help >"$work/cli.help"
awk '/^Rotinas:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' "$work/cli.help" >"$work/routines.help"
[ -s "$work/routines.help" ] || { echo "FAIL: no routine found in quenzo-cli --help" >&2; exit 1; }
helpOptions <"$work/cli.help" >"$work/cli.options"
while read -r routine; do QT_QPA_PLATFORM=offscreen "$cli" "$routine" --help | helpOptions; done <"$work/routines.help" >>"$work/cli.options"
numbersOf "Situação ao terminar" <"$work/cli.help" >"$work/statuses.help"

page=$pages/quenzo-cli.1
tags "$page" ROTINAS | sed -n 's/^\.B //p' >"$work/routines.page"
same "quenzo-cli routines" "$work/routines.help" "$work/routines.page"
tags "$page" OPÇÕES | mentioned >"$work/cli.described"
same "quenzo-cli options described" "$work/cli.options" "$work/cli.described"
plain "$page" | mentioned >"$work/cli.mentioned"
same "quenzo-cli options mentioned" "$work/cli.options" "$work/cli.mentioned"
tags "$page" SITUAÇÃO | grep -oE '[0-9]+' >"$work/statuses.page"
same "quenzo-cli exit statuses" "$work/statuses.help" "$work/statuses.page"

# quenzo: its options.
QT_QPA_PLATFORM=offscreen "$quenzo" --help | helpOptions >"$work/quenzo.options"
page=$pages/quenzo.1
tags "$page" OPÇÕES | mentioned >"$work/quenzo.described"
same "quenzo options described" "$work/quenzo.options" "$work/quenzo.described"
plain "$page" | mentioned >"$work/quenzo.mentioned"
same "quenzo options mentioned" "$work/quenzo.options" "$work/quenzo.mentioned"

[ "$failed" -eq 0 ] && echo "manual pages as --help: quenzo-cli's $(wc -l <"$work/routines.page") routines, $(sort -u "$work/cli.options" | wc -l) options and $(wc -l <"$work/statuses.page") exit statuses, quenzo's $(sort -u "$work/quenzo.options" | wc -l) options"
exit "$failed"
