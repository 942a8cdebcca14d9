#!/bin/sh
# The window's texts live in the catalogues: no Chinese in the program's
# sources, no unfinished entry in the Chinese catalogue, and every text of
# the Windows resources is one the catalogue translates.
set -u
top=$(dirname "$(readlink -f "$0")")/..
status=0
chinese=$(grep -rlP '[\x{3000}-\x{303f}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]' "$top/app" "$top/arp" "$top/controls" \
    "$top/platform" "$top/ui" "$top/oui" "$top/winui" "$top/tools" --include='*.cpp' --include='*.h' --include='*.rc')
if [ -n "$chinese" ]; then
    echo "Chinese text outside the catalogues, in:" $chinese
    status=1
fi
for ts in "$top"/translations/*.ts; do
    if grep -q 'type="unfinished"' "$ts"; then
        echo "$(basename "$ts") has unfinished entries"
        status=1
    fi
done
# The resources' own words, which stay as they are in every language.
kept='^(|Quorvane|List1|0\.0\.0\.0|Download Now!|quorvane\.example|TrayMenu|PopUp|Copyright .*)$'
sed -n 's/^ *\(PUSHBUTTON\|DEFPUSHBUTTON\|LTEXT\|CAPTION\|MENUITEM\|CONTROL\|POPUP\) "\([^"]*\)".*/\2/p' \
    "$top/winui/quorvane.rc" | grep -vE "$kept" | while IFS= read -r text; do
    escaped=$(printf '%s' "$text" | sed "s/&/\&amp;/g; s/'/\&apos;/g")
    if ! grep -qF "<source>$escaped</source>" "$top/translations/quorvane_zh_CN.ts"; then
        echo "winui/quorvane.rc: \"$text\" is not in the catalogue"
        exit 1
    fi
done || status=1
[ $status = 0 ] && echo "catalogues: all texts in place"
exit $status
