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

# The installed template of a player project: configured, built and tested with the test kit and
# whole matches against rusher. Its match tests judge the player: as shipped it beats rusher from
# both sides and every test passes; a player that stands still loses, and both match tests fail.
cp -r "$prefix/share/arena/player-template" loser
cat >loser/my_player.cpp <<'CPP'
#include "uInterface.h"
extern "C" int32_t GetReleaseVersion() { return ReleaseVersion; }
extern "C" bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) { return true; }
CPP
for row in "$prefix/share/arena/player-template template pass" "$scratch/loser loser fail"; do
  read -r source folder expected <<<"$row"
  cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$folder" >/dev/null
  if ctest --test-dir "$folder" --output-on-failure >"$folder.log"; then result=pass; else result=fail; fi
  [ "$result" = "$expected" ] || { cat "$folder.log"; fail "the $folder's tests: $result, not $expected"; }
done
for team in 1 2; do
  grep -q "beats_rusher_as_team_$team .*Failed" loser.log || { cat loser.log; fail "loser's match $team"; }
  grep -q "my_player.dll lost as team $team" loser.log || { cat loser.log; fail "no report of the loss"; }
done
echo "the template's match tests pass for its player and fail for one that loses"
[ -f "$prefix/share/doc/arena/rules.md" ] || fail "the rules are not installed"
echo "installed arena works from $prefix"
