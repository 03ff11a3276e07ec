#!/bin/bash
# Builds the tutorial's project from the document itself: every fenced block whose info string
# names a file ("```cpp file=my_player.cpp") is appended to that file, in the document's order.
# The project is built against the arena installed into a temporary prefix, its tests pass, and
# its player beats rusher with the standard armies as team 1 and as team 2. Arguments: the build
# folder and the tutorial.
set -euo pipefail
build=$1
tutorial=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$scratch/my-player"
python3 - "$tutorial" "$scratch/my-player" <<'PY'
import pathlib, re, sys
text = pathlib.Path(sys.argv[1]).read_text()
blocks = re.findall(r"^```\w+ file=(\S+)\n(.*?)^```$", text, re.M | re.S)
if not blocks:
    sys.exit("the tutorial names no file")
for name, code in blocks:
    with open(pathlib.Path(sys.argv[2]) / name, "a") as out:
        out.write(code)
PY
cd "$scratch/my-player"
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build >/dev/null
ctest --test-dir build --output-on-failure >tests.log || { cat tests.log; fail "the tutorial's tests"; }

rusher=$prefix/lib/arena/players/rusher.dll
winner() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])["winner"])' "$1"; }
first=$("$prefix/bin/arena-run" build/my_player.dll "$rusher")
[ "$(winner "$first")" = 1 ] || fail "as team 1 it does not beat rusher: $first"
second=$("$prefix/bin/arena-run" "$rusher" build/my_player.dll)
[ "$(winner "$second")" = 2 ] || fail "as team 2 it does not beat rusher: $second"
echo "the tutorial's player beats rusher: $first / $second"
