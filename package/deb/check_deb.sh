#!/bin/bash
# Checks a Debian package of the arena: its files are where Debian expects them, lintian finds no
# error in it, and its programs work from a copy extracted anywhere. Argument: the .deb file.
set -euo pipefail
deb=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/files"
for file in usr/bin/arena usr/bin/arena-run usr/bin/arena-server usr/bin/arena-tournament \
            usr/lib/arena/arena-server usr/lib/arena/arena-run usr/lib/arena/arena-player \
            usr/lib/arena/arena-program usr/lib/arena/libqei.so usr/lib/arena/maps/standard.map \
            usr/lib/arena/players/idle.dll usr/lib/arena/python/arena/__init__.py \
            usr/include/arena/plugin_api/uInterface.h usr/share/doc/arena/copyright \
            usr/share/doc/arena/changelog.gz usr/share/doc/arena/server.md \
            usr/lib/systemd/system/arena-server.service; do
  grep -qx "$file" "$scratch/files" || fail "the package lacks $file"
done
if grep -v -E '^(usr/|usr/(bin|lib|include|share)/.*|)$' "$scratch/files"; then
  fail "files outside the places Debian gives a package"
fi

lintian --no-tag-display-limit "$deb" >"$scratch/lintian" 2>&1 || true
if grep '^E:' "$scratch/lintian"; then fail "lintian finds errors"; fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
cd "$scratch"
[ "$("$root/usr/bin/arena-server" --version)" = "arena-server $version" ] || fail "arena-server --version"
report=$("$root/usr/bin/arena-run" --team1 2,1,0 --team2 2,1,0 "$root/usr/lib/arena/players/tactician.dll" \
  "$root/usr/lib/arena/players/rusher.dll")
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); sys.exit(r["outcome"] != "finished")' "$report" ||
  fail "arena-run from the extracted package: $report"
"$root/usr/bin/arena-server" init --data "$scratch/data" >/dev/null
"$root/usr/bin/arena-server" author add alice --data "$scratch/data" >/dev/null 2>&1
"$root/usr/bin/arena-server" author list --data "$scratch/data" | grep -q '^alice ' ||
  fail "arena-server from the extracted package"
grep -q '^ExecStart=/usr/bin/arena-server serve ' "$root/usr/lib/systemd/system/arena-server.service" ||
  fail "the unit starts the server"
echo "$(basename "$deb"): files in place, no lintian errors, programs run from a copy"
