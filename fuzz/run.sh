#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) and runs each
# for the given number of seconds (default 30) from its seeds in
# fuzz/corpus/. Inputs found along the way are kept in the build directory;
# a failing input is written there too and ends the script with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${RUVEK_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DRUVEK_FUZZ=ON \
  -DRUVEK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >/dev/null

status=0
for target in record_processing dir_file name_rules line_routines encoder decode; do
  corpus="$build/fuzz/corpus/$target"
  found="$build/fuzz/found/$target"
  mkdir -p "$corpus" "$found"
  log="$build/fuzz/$target.log"
  if ASAN_OPTIONS=allocator_may_return_null=1 \
     "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$found/" -print_final_stats=1 >"$log" 2>&1; then
    done_line=$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")
    read -r _ runs _ _ secs _ <<<"$done_line"
    echo "fuzz_$target: $done_line, $((runs / (secs > 0 ? secs : 1))) inputs a second, no failure"
  else
    echo "fuzz_$target: FAILED; the input is in $found/"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
