#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed program headless, without
# --assets: it must find its own pictures, fonts and sounds, and say nothing about missing ones.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in games/zestorama share/zestorama/fonts/HoboStd.ttf share/zestorama/fonts/HoboStd.otf \
            share/zestorama/Audio/LifeofRiley.mp3 share/zestorama/Medium/NodeLeft.csb; do
  [ -e "$prefix/$file" ] || { echo "install: $file is missing"; exit 1; }
done
cd "$prefix"
printf 'wait 5\ndump dump.json\n' > script.txt
"$prefix/games/zestorama" --headless --seed 1 --data-dir "$prefix/data" --script script.txt 2> log.txt
if grep -E 'not found|unavailable|placeholder' log.txt; then
  echo "install: the installed program is missing assets"
  exit 1
fi
grep -q '"Medium"' dump.json
echo "install: ok"
