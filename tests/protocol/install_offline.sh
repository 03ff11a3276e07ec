#!/bin/sh
# Installs the kit with pip into a scratch folder, without any package index, and imports it
# from there: the build needs nothing that is not on the machine.
set -eu
python="$1"
kit="$2"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$python" -m pip install --quiet --no-index --no-cache-dir --target "$scratch/site" "$kit"
cd "$scratch"
PYTHONPATH="$scratch/site" "$python" -c '
import arena, os, sys
assert arena.__file__.startswith(sys.argv[1]), arena.__file__
assert arena.Direction.RIGHT.wire == "dRight"
' "$scratch/site"
