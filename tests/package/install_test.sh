#!/bin/bash
# Installs the build into a temporary prefix, then uses it from elsewhere: the programs find their
# files from the install layout, the sample players' sources build against the installed package
# and play, and so does the template of a player project, whose tests use the test kit. Arguments: the build folder and the arena's version.
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() { echo "FAILED: $*" >&2; exit 1; }
expect_json() {  # a JSON report, a key, the value it must have
  python3 -c 'import json,sys; r=json.loads(sys.argv[1]); sys.exit(0 if str(r[sys.argv[2]])==sys.argv[3] else 1)' "$@" ||
    fail "expected $2 = $3 in $1"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# The programs, from another folder, through the links in bin/.
cd "$scratch"
[ "$("$prefix/bin/arena-run" --version)" = "arena-run $version" ] || fail "arena-run --version"
[ -x "$prefix/bin/arena" ] || fail "the window program is not installed"
report=$("$prefix/bin/arena-run" --team1 2,1,0 --team2 2,1,0)
expect_json "$report" outcome finished
report=$("$prefix/bin/arena-run" --map "$prefix/lib/arena/maps/fords.map" --team1 1,0,0 \
  --team2 1,0,0 "$prefix/lib/arena/players/rusher.dll" "$prefix/lib/arena/players/idle.dll")
expect_json "$report" map fords
for file in libqei.so textures/field.jpg fonts/tex.bmp fonts/uv.qef dlls/1-tactician.dll \
            dlls/2-rusher.dll; do
  [ -f "$prefix/lib/arena/$file" ] || fail "$file is not beside the installed programs"
done

# The sample players' sources, built against the installed package, play a match.
cmake -S "$prefix/share/arena/samples" -B samples -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build samples >/dev/null
report=$("$prefix/bin/arena-run" --team1 1,1,1 --team2 1,1,1 samples/tactician.dll samples/rusher.dll)
expect_json "$report" outcome finished
exports=$(nm -D --defined-only samples/tactician.dll | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "GetReleaseVersion Initialize PlaceUnits Proceed2 " ] ||
  fail "a player built with arena_add_player exports only its entry points, not: $exports"

# The installed template of a player project: configured, built and tested with the test kit,
# and its player plays a whole match against rusher.
cmake -S "$prefix/share/arena/player-template" -B template -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >/dev/null
cmake --build template >/dev/null
ctest --test-dir template --output-on-failure >template.log || { cat template.log; fail "template tests"; }
report=$("$prefix/bin/arena-run" template/my_player.dll "$prefix/lib/arena/players/rusher.dll")
expect_json "$report" outcome finished
[ -f "$prefix/share/doc/arena/rules.md" ] || fail "the rules are not installed"
echo "installed arena works from $prefix"
