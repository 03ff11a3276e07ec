#!/bin/bash
# Runs a fuzzer for SECONDS seconds, starting from its committed seed corpus, and prints the
# executions per second. Usage: run_fuzzer.sh FUZZER SECONDS SEED_CORPUS WORK_FOLDER
#
# Every input makes a field, a unit manager or units, which pin themselves as they do in the
# program, so a fuzzing process grows with every input it runs. The fuzzer therefore runs in
# rounds of at most a minute, each a fresh process that goes on from the corpus the earlier rounds
# grew in WORK_FOLDER. For the same reason leak checking is off here: the pins are the design's
# own, and the sanitizer build of the tests checks for leaks.
set -euo pipefail

Fuzzer=$1
Name=$(basename "$Fuzzer" | sed 's/_fuzzer$//')
Seconds=$2
Seeds=$3
Work=$4
mkdir -p "$Work/corpus" "$Work/findings"
# The stack-use-after-return check costs the fuzzer more than half its speed, and the code the
# fuzzers drive keeps no pointer into a returned frame; the sanitizer build of the tests has it on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_stack_use_after_return=0"

End=$((SECONDS + Seconds))
Executions=0
while ((SECONDS < End)); do
  Round=$((End - SECONDS < 60 ? End - SECONDS : 60))
  if ! "$Fuzzer" -detect_leaks=0 -max_total_time="$Round" -print_final_stats=1 \
      -artifact_prefix="$Work/findings/" "$Work/corpus" "$Seeds" 2>"$Work/round.log"; then
    tail -n 80 "$Work/round.log"
    echo "$Name fuzzer: a finding, kept in $Work/findings/" >&2
    exit 1
  fi
  Executions=$((Executions + $(sed -n 's/^stat::number_of_executed_units: *//p' "$Work/round.log")))
done
echo "$Name fuzzer: $Executions executions in $Seconds s, $((Executions / Seconds)) a second"
