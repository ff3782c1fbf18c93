#!/usr/bin/env bash
# The Debian package, as a player's machine would get it: made from this build by CPack, checked
# by lintian, appstreamcli and desktop-file-validate, unpacked with dpkg-deb into a scratch folder
# and played from there (menu, game, a day, a dump), headless and then in a real X window.
#   package_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
pids=()
cleanup() {
	for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
	for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
	rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package: $*"; exit 1; }
for tool in lintian appstreamcli desktop-file-validate dpkg-deb Xvfb xwininfo xprop file; do
	command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
	{ cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "package: Depends: $(dpkg-deb -f "$deb" Depends)"

# Errors and warnings fail; informational tags are shown.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ $status -eq 0 ] || fail "lintian found errors or warnings"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
id=$(cd "$root/usr/share/metainfo" && ls) && id=${id%.metainfo.xml}
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
desktop=$root/usr/share/applications/$id.desktop
game=$root/usr/games/zestorama
[ -f "$desktop" ] || fail "no desktop entry named after the AppStream id $id"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli"
report=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$report" ] || { echo "$report"; fail "desktop-file-validate"; }

# The desktop finds its icon by the entry's Icon, and the window by StartupWMClass.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon is not $id"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry's StartupWMClass is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the launchable is not $id.desktop"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for png in "$root"/usr/share/icons/hicolor/*x*/apps/$id.png; do
	size=${png#"$root"/usr/share/icons/hicolor/} && size=${size%%/*}
	file -b "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not $size"
done

# One version everywhere: the program, the package, the AppStream release and the manual page.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$game" --version)" = "zestorama $version" ] || fail "--version says '$("$game" --version)', the package $version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
manual=$(zcat "$root/usr/share/man/man6/zestorama.6.gz")
grep -q "^\.TH ZESTORAMA 6 .*\"Zestorama $version\"" <<<"$manual" || fail "the manual page is not of $version"
# Every option the program lists has its entry in the manual page.
for option in $("$game" --help | grep -oE '^  --[a-z-]+'); do
	grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "the manual page does not describe $option"
done

# The unpacked game, headless: it must take its assets from beside itself, not from the build.
run=$scratch/run
mkdir -p "$run"
{
	cat "$source/packaging/screenshots.txt"
	printf 'tap exitItem\nwait 70\ndump dump.json\nstore store.json\n'
} >"$run/script.txt"
(cd "$run" && "$game" --headless --seed 1 --size 1280x720 --verbose --data-dir "$scratch/data" --script script.txt) \
	2>"$run/log.txt" || { cat "$run/log.txt"; fail "the unpacked game failed"; }
grep -qF "assets from $root/usr/share/zestorama" "$run/log.txt" || { cat "$run/log.txt"; fail "the assets were not the package's"; }
if grep -E 'not found|unavailable|placeholder' "$run/log.txt"; then
	fail "the unpacked game is missing assets"
fi
dump=$(tr -d ' \t\n' <"$run/dump.json")
grep -qE '"day":7[,}]' <<<"$dump" || fail "the day did not end: no day 7 in the dump"
grep -q '"isDayOver":true' <<<"$dump" || fail "the day-over panel is not up"
grep -q '"day":{"type":"int","value":7}' <<<"$(tr -d ' \t\n' <"$run/store.json")" || fail "the day's save is not in the store"
# The screenshots the AppStream file names are the ones the game takes.
for shot in $(grep -oE '/screenshots/[A-Za-z0-9_-]+\.png' "$metainfo"); do
	file -b "$run/${shot##*/}" | grep -q 'PNG image data, 1280 x 720' || fail "no 1280x720 screenshot ${shot##*/}"
done

# The unpacked game in a real X window: its class is the desktop entry's, so the desktop shows the
# entry's icon on it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
	display=$(cat "$scratch/display")
	[ -n "$display" ] && break
	sleep 0.1
done
[ -n "$display" ] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$display
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
SDL_AUDIODRIVER=dummy "$game" --data-dir "$scratch/window-data" 2>"$scratch/window.log" &
pids+=($!)
window=""
for _ in $(seq 100); do
	window=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Zestorama\":" {print $1; exit}') || true
	[ -n "$window" ] && break
	sleep 0.1
done
[ -n "$window" ] || { cat "$scratch/window.log"; fail "no window titled Zestorama"; }
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] || fail "the window's class is $class, the desktop entry's $id"
echo "package: ok"
