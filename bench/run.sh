#!/usr/bin/env bash
# Times ruvek against `fold -s -w 79` and a `dd bs=64k` copy on a generated
# PostScript print job of about 100 MB, with CR LF line ends and again with
# LF ones, read from the file and through a pipe (`cat corpus | ruvek - -`),
# and on a job of about 100 MB of image data (hex and ASCII85 strings and
# ASCII85 data, as plotting programs and image converters write it);
# times a directory run over 64 files, with one job and with --jobs
# "$(nproc)", against the same files converted by `find | xargs
# -P"$(nproc)"`; times `--encode ascii85` against the `dd`
# copy and `--encode flate` against `gzip -6 -c` on the same corpus, side by
# side in each round; times the default (--encode auto) against
# --encode none on the text corpora, from the file and through a pipe to
# standard output, side by side in each round; and reports ruvek's peak
# resident memory for a 1 MB and a 1 GB input, converted (by default, with
# --encode none, and through a pipe, spooled) and encoded. Not part of the
# tests.
#
#   bench/run.sh            (RUVEK_BENCH_DIR=dir to keep the files elsewhere)
#   RUVEK_BENCH_BASELINE=9475fef bench/run.sh
#
# With RUVEK_BENCH_BASELINE (a commit, built from `git archive` in
# build-bench-base/, or a ruvek binary) the baseline runs in the same rounds,
# right after ruvek on each corpus, and its times, ratios and peak memory are
# reported beside ruvek's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
if [ -n "${RUVEK_BENCH_DIR:-}" ]; then
  work=$RUVEK_BENCH_DIR
  mkdir -p "$work"
  cleanup() { rm -rf "$work"/pipe_time.txt "$work"/auto.out "$work"/none.out "$work"/corpus* "$work"/mem_*.ps "$work"/mem_*.out "$work"/fold.out "$work"/dd.out "$work"/enc.out "$work"/gzip.out "$work"/pipe.out "$work"/times_*.csv "$work"/tree; }
else
  work=$(mktemp -d)
  cleanup() { rm -rf "$work"; }
fi
trap cleanup EXIT

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

echo "== Building ruvek (Release)"
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target ruvek ruvek_tests; } >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi
ruvek="$build/ruvek"
base=""
if [ -n "${RUVEK_BENCH_BASELINE:-}" ]; then
  if [ -f "$RUVEK_BENCH_BASELINE" ] && [ -x "$RUVEK_BENCH_BASELINE" ]; then
    base=$(cd "$(dirname "$RUVEK_BENCH_BASELINE")" && pwd)/$(basename "$RUVEK_BENCH_BASELINE")
  else
    echo "== Building the baseline $RUVEK_BENCH_BASELINE (Release)"
    base_build="$root/build-bench-base"
    rm -rf "$base_build/src"
    mkdir -p "$base_build/src"
    git -C "$root" archive "$RUVEK_BENCH_BASELINE" | tar -x -C "$base_build/src"
    if ! { cmake -S "$base_build/src" -B "$base_build/build" -DCMAKE_BUILD_TYPE=Release -DRUVEK_TESTS=OFF &&
           cmake --build "$base_build/build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target ruvek; } >"$base_build/build.log" 2>&1; then
      cat "$base_build/build.log"
      exit 1
    fi
    base="$base_build/build/ruvek"
  fi
fi
# The timings count only if the optimised fast path still gives exactly
# what the reference path gives.
"$build/ruvek_tests" --gtest_filter='*FastConversion.*' --gtest_brief=1 >/dev/null

g++ -O2 -std=c++20 -o "$build/make_corpus" "$root/bench/make_corpus.cc"
cd "$work"
"$build/make_corpus" 100000000 corpus.ps
# The same job as written where a line ends in LF.
sed 's/\r$//' corpus.ps > corpus_lf.ps
# Image data, which the windows of program text leave to the scanner.
"$build/make_corpus" 100000000 corpus_img.ps images
sync  # the new corpora are not still being written back while timed
size=$(stat -c %s corpus.ps)
size_lf=$(stat -c %s corpus_lf.ps)
size_img=$(stat -c %s corpus_img.ps)
echo "== Corpus: $size bytes, $(wc -l < corpus.ps) lines; LF form $size_lf bytes; images $size_img bytes; in $work"
# A ratio counts only for a corpus that ruvek converts.
lf_status=0
"$ruvek" corpus_lf.ps > /dev/null || lf_status=$?
crlf_status=0
"$ruvek" corpus.ps > /dev/null || crlf_status=$?
img_status=0
"$ruvek" corpus_img.ps > /dev/null || img_status=$?
pipe_status=0
cat corpus.ps | "$ruvek" - - > pipe.out 2>/dev/null || pipe_status=$?
cat corpus_lf.ps | "$ruvek" - - > pipe.out 2>/dev/null || pipe_status=$?
# The baseline's commands, each right after ruvek's own.
if [ -n "$base" ]; then
  base_status=0
  "$base" corpus.ps > /dev/null || base_status=$?
  "$base" corpus_lf.ps > /dev/null || base_status=$?
  # The same records, or the comparison means nothing.
  "$ruvek" corpus.ps > /dev/null && cp corpus.out new.out
  "$base" corpus.ps > /dev/null && cmp -s corpus.out new.out || base_status=9
  "$ruvek" corpus_img.ps > /dev/null && cp corpus_img.out new.out
  "$base" corpus_img.ps > /dev/null && cmp -s corpus_img.out new.out || base_status=9
  rm -f new.out
fi

# Many short rounds, each timing the commands one after the other,
# so that a change in the machine's load falls on all of them alike; each
# ratio is taken within a round, and the median of the rounds is reported.
# Each command runs once untimed before its two timed runs, so that every
# timed run follows a run of its own: the one before it leaves the device
# writing back what it wrote (a `dd` all of its 100 MB, from its close),
# and a run that follows another command would wait behind that.
rounds=11
for round in $(seq 0 "$rounds"); do  # round 0 only warms the machine up
  base_args=()
  [ -n "$base" ] && base_args=(-n base "'$base' corpus.ps > /dev/null")
  base_lf_args=()
  [ -n "$base" ] && base_lf_args=(-n base_lf "'$base' corpus_lf.ps > /dev/null")
  base_img_args=()
  [ -n "$base" ] && base_img_args=(-n base_img "'$base' corpus_img.ps > /dev/null")
  base_pipe_args=()
  [ -n "$base" ] && base_pipe_args=(-n base_pipe "cat corpus.ps | '$base' - - > pipe.out 2>/dev/null"
                                    -n base_pipe_lf "cat corpus_lf.ps | '$base' - - > pipe.out 2>/dev/null")
  hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_$round.csv" \
    -n ruvek "'$ruvek' corpus.ps > /dev/null" "${base_args[@]}" \
    -n fold "fold -s -w 79 corpus.ps > fold.out" \
    -n dd "dd if=corpus.ps of=dd.out bs=64k 2>/dev/null" \
    -n ruvek_lf "'$ruvek' corpus_lf.ps > /dev/null" "${base_lf_args[@]}" \
    -n fold_lf "fold -s -w 79 corpus_lf.ps > fold.out" \
    -n dd_lf "dd if=corpus_lf.ps of=dd.out bs=64k 2>/dev/null" \
    -n pipe "cat corpus.ps | '$ruvek' - - > pipe.out 2>/dev/null" \
    -n pipe_lf "cat corpus_lf.ps | '$ruvek' - - > pipe.out 2>/dev/null" "${base_pipe_args[@]}" \
    -n ruvek_img "'$ruvek' corpus_img.ps > /dev/null" "${base_img_args[@]}" \
    -n fold_img "fold -s -w 79 corpus_img.ps > fold.out" \
    -n dd_img "dd if=corpus_img.ps of=dd.out bs=64k 2>/dev/null" >/dev/null 2>&1
done
# The median over the rounds of a command's time, or of the ratio of two
# commands' times, in the round files times_<series>_N.csv (times_N.csv for
# the empty series) of rounds 1 to series_rounds.
series="" series_rounds=$rounds
round_file() { echo "times_${series:+${series}_}$1.csv"; }
round_median() {
  for round in $(seq "$series_rounds"); do
    awk -F, -v n="$1" '$1 == n { print $4 }' "$(round_file "$round")"
  done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ratio_median() {
  for round in $(seq "$series_rounds"); do
    awk -F, -v a="$1" -v b="$2" '$1 == a { x = $4 } $1 == b { y = $4 } END { print x / y }' "$(round_file "$round")"
  done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
by_round() {
  for round in $(seq "$rounds"); do
    awk -F, -v a="$1" -v b="$2" '$1 == a { x = $4 } $1 == b { y = $4 } END { printf "%.3f ", x / y }' "times_$round.csv"
  done
}
echo "ruvek/fold by round, CR LF: $(by_round ruvek fold)"
echo "ruvek/fold by round, LF:    $(by_round ruvek_lf fold_lf)"
echo "pipe/fold by round, CR LF:  $(by_round pipe fold)"
t_ruvek=$(round_median ruvek)
t_fold=$(round_median fold)
t_dd=$(round_median dd)
r_fold=$(ratio_median ruvek fold)
r_dd=$(ratio_median ruvek dd)
t_ruvek_lf=$(round_median ruvek_lf)
t_fold_lf=$(round_median fold_lf)
t_dd_lf=$(round_median dd_lf)
r_fold_lf=$(ratio_median ruvek_lf fold_lf)
r_dd_lf=$(ratio_median ruvek_lf dd_lf)
t_pipe=$(round_median pipe)
t_pipe_lf=$(round_median pipe_lf)
r_fold_pipe=$(ratio_median pipe fold)
r_dd_pipe=$(ratio_median pipe dd)
r_fold_pipe_lf=$(ratio_median pipe_lf fold_lf)
r_dd_pipe_lf=$(ratio_median pipe_lf dd_lf)
t_ruvek_img=$(round_median ruvek_img)
t_fold_img=$(round_median fold_img)
t_dd_img=$(round_median dd_img)
r_fold_img=$(ratio_median ruvek_img fold_img)
r_dd_img=$(ratio_median ruvek_img dd_img)

# The encodings, each round timing one beside the command it is measured
# against: ascii85 against the copy, flate against gzip (whose output it
# is also measured against in size). Each pair has rounds of its own, so
# that no timed run waits behind the write-back of the other pair's
# outputs (flate and gzip write theirs for seconds).
enc_status=0
"$ruvek" --encode ascii85 corpus.ps enc.out > /dev/null || enc_status=$?
"$ruvek" --encode flate corpus.ps enc.out > /dev/null || enc_status=$?
size_flate=$(stat -c %s enc.out)
gzip -6 -c corpus.ps > gzip.out
size_gzip=$(stat -c %s gzip.out)
enc_rounds=5
for round in $(seq 0 "$enc_rounds"); do
  hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_a85_$round.csv" \
    -n ascii85 "'$ruvek' --encode ascii85 corpus.ps enc.out > /dev/null" \
    -n dd "dd if=corpus.ps of=dd.out bs=64k 2>/dev/null" >/dev/null 2>&1
done
for round in $(seq 0 "$enc_rounds"); do
  hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_flate_$round.csv" \
    -n flate "'$ruvek' --encode flate corpus.ps enc.out > /dev/null" \
    -n gzip "gzip -6 -c corpus.ps > gzip.out" >/dev/null 2>&1
done
for round in $(seq 0 "$enc_rounds"); do
  cat "times_a85_$round.csv" "times_flate_$round.csv" > "times_enc_$round.csv"
done
series=enc series_rounds=$enc_rounds
t_ascii85=$(round_median ascii85)
t_enc_dd=$(round_median dd)
t_flate=$(round_median flate)
t_gzip=$(round_median gzip)
r_ascii85=$(ratio_median ascii85 dd)
r_flate=$(ratio_median flate gzip)
series="" series_rounds=$rounds

# The default against --encode none on the files that need no encoding:
# the same records, and its decision costs within 5 %. Through a pipe to
# standard output the default spools the input and holds the records until
# the file is decided. Rounds of their own, interleaved, the median of the
# ratios within each round.
auto_status=0
"$ruvek" corpus.ps auto.out > /dev/null || auto_status=$?
"$ruvek" --encode none corpus.ps none.out > /dev/null || auto_status=$?
cmp -s auto.out none.out || auto_status=9
cat corpus_lf.ps | "$ruvek" - - 2>/dev/null > auto.out || auto_status=$?
cat corpus_lf.ps | "$ruvek" --encode none - - 2>/dev/null > none.out || auto_status=$?
cmp -s auto.out none.out || auto_status=9
rm -f auto.out none.out
auto_rounds=7
for round in $(seq 0 "$auto_rounds"); do
  hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_auto_$round.csv" \
    -n auto "'$ruvek' corpus.ps > /dev/null" \
    -n none "'$ruvek' --encode none corpus.ps > /dev/null" \
    -n auto_lf "'$ruvek' corpus_lf.ps > /dev/null" \
    -n none_lf "'$ruvek' --encode none corpus_lf.ps > /dev/null" \
    -n auto_pipe "cat corpus_lf.ps | '$ruvek' - - > pipe.out 2>/dev/null" \
    -n none_pipe "cat corpus_lf.ps | '$ruvek' --encode none - - > pipe.out 2>/dev/null" >/dev/null 2>&1
done
series=auto series_rounds=$auto_rounds
r_auto=$(ratio_median auto none)
r_auto_lf=$(ratio_median auto_lf none_lf)
r_auto_pipe=$(ratio_median auto_pipe none_pipe)
series="" series_rounds=$rounds

# A folder of 64 files of 1.5 MB (LF line ends, as written here), converted
# by one directory run and by one ruvek a file on every core. Names in a
# directory list hold no `/`, so both run inside the folder.
mkdir -p tree
echo DIRECTORY > tree/list.dat
for i in $(seq -w 1 64); do
  "$build/make_corpus" 1500000 "tree/job$i.ps"
  sed -i 's/\r$//' "tree/job$i.ps"
  echo "job$i" >> tree/list.dat
done
sync
tree_status=0
(cd tree && "$ruvek" list.dat > /dev/null) || tree_status=$?
(cd tree && "$ruvek" --jobs "$(nproc)" list.dat > /dev/null) || tree_status=$?
(cd tree && find . -name '*.ps' -print0 | xargs -0 -P"$(nproc)" -n1 "$ruvek" > /dev/null) || tree_status=$?
hyperfine --style none --warmup 1 --runs 10 --export-csv times_tree.csv \
  -n dir_run "cd tree && '$ruvek' list.dat > /dev/null" \
  -n dir_jobs "cd tree && '$ruvek' --jobs $(nproc) list.dat > /dev/null" \
  -n xargs "cd tree && find . -name '*.ps' -print0 | xargs -0 -P$(nproc) -n1 '$ruvek' > /dev/null" >/dev/null 2>&1
t_dir=$(awk -F, '$1 == "dir_run" { print $4 }' times_tree.csv)
t_jobs=$(awk -F, '$1 == "dir_jobs" { print $4 }' times_tree.csv)
t_xargs=$(awk -F, '$1 == "xargs" { print $4 }' times_tree.csv)
if [ -n "$base" ]; then
  # The two directory runs alternate too.
  hyperfine --style none --warmup 1 --runs 10 --export-csv times_tree_base.csv \
    -n dir_run "cd tree && '$ruvek' list.dat > /dev/null" \
    -n base_dir_run "cd tree && '$base' list.dat > /dev/null" >/dev/null 2>&1
fi

peak_kib() {
  /usr/bin/time -v "${2:-$ruvek}" "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
peak_none_kib() {
  /usr/bin/time -v "$ruvek" --encode none "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
# Through a pipe to standard output: by default spooled and held.
peak_pipe_kib() {
  cat "$1" | /usr/bin/time -o pipe_time.txt -v "$ruvek" - - >/dev/null 2>/dev/null || true
  awk -F': ' '/Maximum resident set size/ { print $2 }' pipe_time.txt
}
peak_encode_kib() {
  /usr/bin/time -v "$ruvek" --encode "$1" "$2" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
"$build/make_corpus" 1000000 mem_small.ps
rss_small=$(peak_kib mem_small.ps)
rss_none_small=$(peak_none_kib mem_small.ps)
rss_pipe_small=$(peak_pipe_kib mem_small.ps)
[ -n "$base" ] && base_rss_small=$(peak_kib mem_small.ps "$base")
rss_a85_small=$(peak_encode_kib ascii85 mem_small.ps)
rss_flate_small=$(peak_encode_kib flate mem_small.ps)
rm -f mem_small.ps mem_small.out
"$build/make_corpus" 1000000000 mem_large.ps
rss_large=$(peak_kib mem_large.ps)
rss_none_large=$(peak_none_kib mem_large.ps)
rss_pipe_large=$(peak_pipe_kib mem_large.ps)
[ -n "$base" ] && base_rss_large=$(peak_kib mem_large.ps "$base")
rss_a85_large=$(peak_encode_kib ascii85 mem_large.ps)
rss_flate_large=$(peak_encode_kib flate mem_large.ps)
rm -f mem_large.ps mem_large.out

awk -v r="$t_ruvek" -v f="$t_fold" -v d="$t_dd" -v rf="$r_fold" -v rd="$r_dd" \
    -v rl="$t_ruvek_lf" -v fl="$t_fold_lf" -v dl="$t_dd_lf" -v rfl="$r_fold_lf" -v rdl="$r_dd_lf" \
    -v sl="$size_lf" -v st="$crlf_status" -v stl="$lf_status" -v s="$size" -v ms="$rss_small" -v ml="$rss_large" -v cores="$(nproc)" -v rounds="$rounds" \
    -v p="$t_pipe" -v pl="$t_pipe_lf" -v rfp="$r_fold_pipe" -v rdp="$r_dd_pipe" -v rfpl="$r_fold_pipe_lf" -v rdpl="$r_dd_pipe_lf" -v stp="$pipe_status" \
    -v td="$t_dir" -v tj="$t_jobs" -v tx="$t_xargs" -v stt="$tree_status" \
    -v ri="$t_ruvek_img" -v fi="$t_fold_img" -v di="$t_dd_img" -v rfi="$r_fold_img" -v rdi="$r_dd_img" -v si="$size_img" -v sti="$img_status" \
    -v ta="$t_ascii85" -v ted="$t_enc_dd" -v tf="$t_flate" -v tg="$t_gzip" -v ra="$r_ascii85" -v rfz="$r_flate" \
    -v zf="$size_flate" -v zg="$size_gzip" -v ste="$enc_status" -v erounds="$enc_rounds" \
    -v mas="$rss_a85_small" -v mal="$rss_a85_large" -v mfs="$rss_flate_small" -v mfl="$rss_flate_large" \
    -v rau="$r_auto" -v raul="$r_auto_lf" -v raup="$r_auto_pipe" -v stau="$auto_status" -v arounds="$auto_rounds" \
    -v mns="$rss_none_small" -v mnl="$rss_none_large" -v mps="$rss_pipe_small" -v mpl="$rss_pipe_large" \
    -v loadavg="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  verdict = "met"
  printf "\n== Results (%d cores, load average %s; medians of %d rounds of 2 runs)\n", cores, loadavg, rounds
  printf "| command                   | CR LF: median s | MB/s   | LF: median s | MB/s   |\n"
  printf "|---------------------------|-----------------|--------|--------------|--------|\n"
  printf "| ruvek corpus.ps           | %15.3f | %6.0f | %12.3f | %6.0f |\n", r, s / r / 1e6, rl, sl / rl / 1e6
  printf "| fold -s -w 79 corpus.ps   | %15.3f | %6.0f | %12.3f | %6.0f |\n", f, s / f / 1e6, fl, sl / fl / 1e6
  printf "| dd bs=64k (copy)          | %15.3f | %6.0f | %12.3f | %6.0f |\n", d, s / d / 1e6, dl, sl / dl / 1e6
  printf "| cat corpus.ps \\| ruvek - - | %15.3f | %6.0f | %12.3f | %6.0f |\n", p, s / p / 1e6, pl, sl / pl / 1e6
  printf "\nruvek/fold = %.3f CR LF, %.3f LF (target at most 0.30; medians of the rounds)\n", rf, rfl
  printf "ruvek/dd   = %.2f CR LF, %.2f LF (target at most 2)\n", rd, rdl
  printf "pipe/fold  = %.3f CR LF, %.3f LF (target at most 0.30)\n", rfp, rfpl
  printf "pipe/dd    = %.2f CR LF, %.2f LF (target at most 2)\n", rdp, rdpl
  printf "image data (LF, %d bytes): ruvek %.3f s, fold %.3f s, dd %.3f s; ruvek/fold = %.3f, ruvek/dd = %.2f (no target)\n", si, ri, fi, di, rfi, rdi
  if (sti != 0) printf "ruvek ended with status %d on the image data: its times do not count\n", sti
  if (stp != 0) {
    printf "ruvek - - ended with status %d: its times do not count\n", stp
    verdict = "MISSED"
  }
  printf "64 files of 1.5 MB: directory run %.3f s, find | xargs -P%d %.3f s (%.1f times as fast)\n", td, cores, tx, td / tx
  printf "64 files of 1.5 MB: directory run --jobs %d %.3f s, find | xargs -P%d %.3f s\n", cores, tj, cores, tx
  printf "jobs/xargs = %.2f (target at most 1.2)\n", tj / tx
  if (tj / tx > 1.2) verdict = "MISSED"
  if (stt != 0) {
    printf "a tree run ended with status %d: its times do not count\n", stt
    verdict = "MISSED"
  }
  if (st != 0 || stl != 0) {
    printf "ruvek ended with status %d on the CR LF corpus, %d on the LF one: its times do not count\n", st, stl
    verdict = "MISSED"
  }
  printf "\n| encoding (medians of %d rounds) | s      | against        | s      | ratio |\n", erounds
  printf "|---------------------------------|--------|----------------|--------|-------|\n"
  printf "| --encode ascii85 corpus.ps      | %6.3f | dd bs=64k      | %6.3f | %5.2f |\n", ta, ted, ra
  printf "| --encode flate corpus.ps        | %6.3f | gzip -6 -c     | %6.3f | %5.2f |\n", tf, tg, rfz
  printf "ascii85/dd = %.2f (target at most 2.5); flate/gzip = %.2f (target at most 1.2)\n", ra, rfz
  printf "flate output %d bytes, gzip -6 %d bytes: %.3f times (target at most 1.3)\n", zf, zg, zf / zg
  if (ste != 0) {
    printf "an encoding ended with status %d: its times do not count\n", ste
    verdict = "MISSED"
  }
  if (ra > 2.5 || rfz > 1.2 || zf / zg > 1.3) verdict = "MISSED"
  printf "peak RSS of --encode ascii85: %d KiB for 1 MB, %d KiB for 1 GB; flate: %d and %d (target within 1024)\n", mas, mal, mfs, mfl
  if (mal - mas > 1024 || mas - mal > 1024 || mfl - mfs > 1024 || mfs - mfl > 1024) verdict = "MISSED"
  printf "\ndefault/none (--encode auto against --encode none, medians of %d rounds) = %.3f CR LF, %.3f LF, %.3f LF through a pipe to standard output (target at most 1.05 from the file)\n", arounds, rau, raul, raup
  if (stau != 0) {
    printf "the default and --encode none differ or failed (%d): their times do not count\n", stau
    verdict = "MISSED"
  }
  if (rau > 1.05 || raul > 1.05) verdict = "MISSED"
  printf "peak RSS of --encode none: %d KiB for 1 MB, %d KiB for 1 GB; the default through a pipe (spooled): %d and %d (target within 1024)\n", mns, mnl, mps, mpl
  if (mpl - mps > 1024 || mps - mpl > 1024 || mnl - mns > 1024 || mns - mnl > 1024) verdict = "MISSED"
  printf "peak RSS: %d KiB for 1 MB, %d KiB for 1 GB (target under 8192, within 1024)\n", ms, ml
  if (rf > 0.30 || rd > 2 || rfl > 0.30 || rdl > 2 ||
      rfp > 0.30 || rdp > 2 || rfpl > 0.30 || rdpl > 2 ||
      ms >= 8192 || ml >= 8192 || ml - ms > 1024 || ms - ml > 1024)
    verdict = "MISSED"
  printf "targets: %s\n", verdict
}'

if [ -n "$base" ]; then
  echo
  echo "== Against the baseline ($RUVEK_BENCH_BASELINE), in the same rounds"
  echo "ruvek/base by round, CR LF: $(by_round ruvek base)"
  echo "ruvek/base by round, LF:    $(by_round ruvek_lf base_lf)"
  echo "pipe/base by round, CR LF:  $(by_round pipe base_pipe)"
  echo "pipe/base by round, LF:     $(by_round pipe_lf base_pipe_lf)"
  echo "image/base by round:        $(by_round ruvek_img base_img)"
  t_dir_new=$(awk -F, '$1 == "dir_run" { print $4 }' times_tree_base.csv)
  t_dir_base=$(awk -F, '$1 == "base_dir_run" { print $4 }' times_tree_base.csv)
  awk -v rb="$(ratio_median ruvek base)" -v rbl="$(ratio_median ruvek_lf base_lf)" \
      -v pb="$(ratio_median pipe base_pipe)" -v pbl="$(ratio_median pipe_lf base_pipe_lf)" \
      -v ib="$(ratio_median ruvek_img base_img)" -v bfi="$(ratio_median base_img fold_img)" -v rfi="$r_fold_img" \
      -v bf="$(ratio_median base fold)" -v bfl="$(ratio_median base_lf fold_lf)" \
      -v rf="$r_fold" -v rfl="$r_fold_lf" -v rfp="$r_fold_pipe" -v rfpl="$r_fold_pipe_lf" \
      -v bfp="$(ratio_median base_pipe fold)" -v bfpl="$(ratio_median base_pipe_lf fold_lf)" \
      -v td="$t_dir_new" -v tb="$t_dir_base" -v st="$base_status" \
      -v ms="$rss_small" -v ml="$rss_large" -v bs="$base_rss_small" -v bl="$base_rss_large" 'BEGIN {
    verdict = "met"
    printf "ruvek/base = %.3f CR LF, %.3f LF; pipe/base = %.3f CR LF, %.3f LF (medians of the rounds)\n", rb, rbl, pb, pbl
    printf "image data: ruvek/base = %.3f; x/fold, ruvek against base: %.3f / %.3f\n", ib, rfi, bfi
    printf "x/fold, ruvek against base: %.3f / %.3f CR LF, %.3f / %.3f LF, pipe %.3f / %.3f CR LF, %.3f / %.3f LF\n", rf, bf, rfl, bfl, rfp, bfp, rfpl, bfpl
    printf "directory run: %.3f s, base %.3f s (%.3f)\n", td, tb, td / tb
    printf "peak RSS: %d / %d KiB for 1 MB, %d / %d KiB for 1 GB (ruvek / base)\n", ms, bs, ml, bl
    if (st != 0) { printf "the baseline failed or wrote other records (%d): no comparison\n", st; verdict = "MISSED" }
    if (rb > 1.10 || rbl > 1.10 || pb > 1.10 || pbl > 1.10 || ib > 1.10 || td / tb > 1.10) verdict = "MISSED"
    if (ms - bs > 256 || ml - bl > 256) verdict = "MISSED"
    printf "within 10%% of the baseline, memory flat: %s\n", verdict
  }'
fi
