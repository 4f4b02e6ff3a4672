#!/usr/bin/env bash
# Times ruvek, each series in rounds that time its commands one after the
# other, so that a change in the machine's load falls on all of them alike;
# each ratio is taken within a round and the median of the rounds reported,
# with their spread where it says so. The series (RUVEK_BENCH_ONLY, a list
# separated by commas, runs only those named; all of them by default):
#
#   real    what users convert: a print spool of about 100 MB made of the
#           real producers' documents that tests/corpus/make_corpus.sh makes
#           for the rendering test (groff, enscript, a2ps, gnuplot, graphviz,
#           ImageMagick, Ghostscript, cairo, matplotlib, ...), whole files one
#           after the other, LF as they were written and CR LF, each against
#           `cat IN > OUT` writing a new file on the same file system;
#   small   a file of 1 KB (the spool's first lines), converted 50 times one
#           after the other against `cat IN > OUT` 50 times;
#   text    a generated print job of about 100 MB with CR LF line ends and
#           again with LF ones, read from the file and through a pipe (`cat
#           corpus | ruvek - -`), and a job of about 100 MB of image data (hex
#           and ASCII85 strings and ASCII85 data, as plotting programs and
#           image converters write it), against `fold -s -w 79` and a `dd
#           bs=64k` copy;
#   encode  `--encode ascii85` against the `dd` copy and `--encode flate`
#           against `gzip -6 -c` on the generated job;
#   auto    the default (--encode auto) against --encode none on the
#           generated text, from the file and through a pipe to standard
#           output;
#   tree    a directory run over 64 files, with one job and with --jobs
#           "$(nproc)", against the same files converted by `find | xargs
#           -P"$(nproc)"`;
#   memory  ruvek's peak resident memory for inputs of 1 KB, 1 MB, 100 MB and
#           1 GB, converted (by default, with --encode none, and through a
#           pipe, spooled) and encoded.
#
# Not part of the tests.
#
#   bench/run.sh            (RUVEK_BENCH_DIR=dir to keep the files elsewhere)
#   RUVEK_BENCH_ONLY=real,small bench/run.sh
#   RUVEK_BENCH_BASELINE=9475fef bench/run.sh
#
# With RUVEK_BENCH_BASELINE (a commit, built from `git archive` in
# build-bench-base/, or a ruvek binary) the baseline runs in the same rounds,
# right after ruvek on each corpus, and its times, ratios and peak memory are
# reported beside ruvek's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
all_series="real small text encode auto tree memory"
only=${RUVEK_BENCH_ONLY:-}
for name in ${only//,/ }; do
  if [[ " $all_series " != *" $name "* ]]; then
    echo "bench/run.sh: RUVEK_BENCH_ONLY names $name; the series are: $all_series" >&2
    exit 2
  fi
done
# Whether the series $1 runs.
selected() { [ -z "${RUVEK_BENCH_ONLY:-}" ] || [[ ",$RUVEK_BENCH_ONLY," == *",$1,"* ]]; }
# A target missed in any series shows in the last line.
verdict=met
missed=()
miss() { verdict=MISSED; missed+=("$1"); }
if [ -n "${RUVEK_BENCH_DIR:-}" ]; then
  work=$RUVEK_BENCH_DIR
  mkdir -p "$work"
  cleanup() { rm -rf "$work"/pipe_time.txt "$work"/auto.out "$work"/none.out "$work"/corpus* "$work"/mem_*.ps "$work"/mem_*.out "$work"/fold.out "$work"/dd.out "$work"/enc.out "$work"/gzip.out "$work"/pipe.out "$work"/times_*.csv "$work"/tree "$work"/real_* "$work"/pick_*.out "$work"/small.*; }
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
cores=$(nproc)
echo "== $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# The round files of a series are times_<series>_N.csv (times_N.csv for the
# empty series), N from 0 (which only warms the machine up) to its rounds.
round_file() { echo "times_${series:+${series}_}$1.csv"; }
# The median over rounds 1 to series_rounds of a command's time, or of the
# ratio of two commands' times.
round_median() {
  for round in $(seq "$series_rounds"); do
    awk -F, -v n="$1" '$1 == n { print $4 }' "$(round_file "$round")"
  done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
round_ratios() {
  for round in $(seq "$series_rounds"); do
    awk -F, -v a="$1" -v b="$2" '$1 == a { x = $4 } $1 == b { y = $4 } END { print x / y }' "$(round_file "$round")"
  done
}
ratio_median() {
  round_ratios "$1" "$2" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# The ratios' spread: "lowest first-quartile median third-quartile highest"
# (quartiles interpolated between the sorted ratios).
ratio_spread() {
  round_ratios "$1" "$2" | sort -g | awk '
    function at(p,   x, i) { x = 1 + p * (NR - 1); i = int(x); return v[i] + (x - i) * (v[i + 1] - v[i]) }
    { v[NR] = $1 } END { v[NR + 1] = v[NR]; printf "%.3f %.3f %.3f %.3f %.3f\n", v[1], at(0.25), at(0.5), at(0.75), v[NR] }'
}
# A spread as words: "median M (quartiles Q1 to Q3, M1 to M2 over N rounds)".
spread_text() {
  echo "$1" | awk -v n="$series_rounds" '{ printf "median %.3f (quartiles %.3f to %.3f, %.3f to %.3f over %d rounds)", $3, $2, $4, $1, $5, n }'
}
by_round() {
  for round in $(seq "$series_rounds"); do
    awk -F, -v a="$1" -v b="$2" '$1 == a { x = $4 } $1 == b { y = $4 } END { printf "%.3f ", x / y }' "$(round_file "$round")"
  done
}
peak_kib() {
  /usr/bin/time -v "${2:-$ruvek}" "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
minor_faults() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Minor \(reclaiming a frame\) page faults/ { print $2 }'
}

# ---------------------------------------------------------------------------
# The real corpus: the documents of the rendering test, made by the
# distribution's producers, one after the other as a print spool holds them.
if selected real || selected small; then
  echo "== Making the real producers' documents (tests/corpus/make_corpus.sh)"
  rm -rf real_docs
  if ! bash "$root/tests/corpus/make_corpus.sh" --install real_docs >real_docs.log 2>&1; then
    cat real_docs.log
    exit 1
  fi
  if [ -s real_docs/MISSING ]; then
    echo "not made, their producers missing (tests/corpus/make_corpus.sh --install as root):"
    sed 's/^/  /' real_docs/MISSING
  fi
  # The documents the default converts as text: status 0 and the records of
  # --encode none. One that it carries whole (binary bytes, a byte-counted
  # stream, data read from the file) would have the whole spool carried,
  # and the binary header of a DOS EPS file is binary data inside a spool.
  picked=() left_out=()
  for name in $(ls real_docs | LC_ALL=C sort); do
    [ "$name" = MISSING ] && continue
    doc="real_docs/$name"
    if [ "$(head -c 4 "$doc" | od -An -tx1 | tr -d ' \n')" != c5d0d3c6 ] &&
       "$ruvek" "$doc" pick_auto.out >/dev/null 2>&1 &&
       "$ruvek" --encode none "$doc" pick_none.out >/dev/null 2>&1 &&
       cmp -s pick_auto.out pick_none.out; then
      picked+=("$doc")
    else
      left_out+=("$name")
    fi
  done
  rm -f pick_auto.out pick_none.out
  # Whole documents in turn, the list again and again, to about 100 MB.
  real_bytes=100000000
  cat "${picked[@]}" >real_cycle.ps
  : >real_lf.ps
  while [ "$(stat -c %s real_lf.ps)" -lt "$real_bytes" ]; do cat real_cycle.ps >>real_lf.ps; done
  rm -f real_cycle.ps
  # The same spool where a line ends in CR LF.
  LC_ALL=C sed -e 's/\([^\r]\)$/\1\r/' -e 's/^$/\r/' real_lf.ps >real_crlf.ps
  # The spool's first lines, up to 1 KB.
  LC_ALL=C awk '{ n += length($0) + 1; if (n > 1024) exit; print }' real_lf.ps >small.ps
  sync  # not still being written back while timed
  size_real_lf=$(stat -c %s real_lf.ps)
  size_real_crlf=$(stat -c %s real_crlf.ps)
  echo "== Real corpus: ${#picked[@]} documents again and again, $size_real_lf bytes LF, $size_real_crlf CR LF; in $work"
  [ ${#left_out[@]} -eq 0 ] || echo "left out, carried whole or not converted as text: ${left_out[*]}"
  # A ratio counts only for a spool that ruvek converts as text.
  real_status=0
  for form in lf crlf; do
    "$ruvek" "real_$form.ps" "real_$form.out" >/dev/null || real_status=$?
    "$ruvek" --encode none "real_$form.ps" real_check.out >/dev/null 2>&1 || real_status=$?
    cmp -s "real_$form.out" real_check.out || real_status=9
    if [ -n "$base" ]; then
      "$base" "real_$form.ps" real_check.out >/dev/null 2>&1 || real_status=$?
      cmp -s "real_$form.out" real_check.out || real_status=8
    fi
  done
  rm -f real_check.out
fi

if selected real; then
  # Each round: ruvek and the copy on the LF spool, then on the CR LF one,
  # each writing a new file beside its input.
  real_rounds=11
  for round in $(seq 0 "$real_rounds"); do
    base_lf_args=() base_crlf_args=()
    if [ -n "$base" ]; then
      base_lf_args=(-n base_lf "'$base' real_lf.ps real_lf.out > /dev/null")
      base_crlf_args=(-n base_crlf "'$base' real_crlf.ps real_crlf.out > /dev/null")
    fi
    hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_real_$round.csv" \
      -n ruvek_lf "'$ruvek' real_lf.ps real_lf.out > /dev/null" "${base_lf_args[@]}" \
      -n cat_lf "cat real_lf.ps > real_lf.cat" \
      -n ruvek_crlf "'$ruvek' real_crlf.ps real_crlf.out > /dev/null" "${base_crlf_args[@]}" \
      -n cat_crlf "cat real_crlf.ps > real_crlf.cat" >/dev/null 2>&1
  done
  rm -f real_lf.cat real_crlf.cat
  series=real series_rounds=$real_rounds
  echo
  echo "== Real corpus: ruvek IN OUT against cat IN > OUT (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "ruvek/cat by round, LF:    $(by_round ruvek_lf cat_lf)"
  echo "ruvek/cat by round, CR LF: $(by_round ruvek_crlf cat_crlf)"
  spread_lf=$(ratio_spread ruvek_lf cat_lf)
  spread_crlf=$(ratio_spread ruvek_crlf cat_crlf)
  awk -v r="$(round_median ruvek_lf)" -v c="$(round_median cat_lf)" -v s="$size_real_lf" \
      -v rc="$(round_median ruvek_crlf)" -v cc="$(round_median cat_crlf)" -v sc="$size_real_crlf" 'BEGIN {
    printf "| command (median s, MB/s)  | LF      |        | CR LF   |        |\n"
    printf "|---------------------------|---------|--------|---------|--------|\n"
    printf "| ruvek IN OUT              | %7.3f | %6.0f | %7.3f | %6.0f |\n", r, s / r / 1e6, rc, sc / rc / 1e6
    printf "| cat IN > OUT              | %7.3f | %6.0f | %7.3f | %6.0f |\n", c, s / c / 1e6, cc, sc / cc / 1e6
  }'
  echo "ruvek/cat LF:    $(spread_text "$spread_lf") (target at most 1.5)"
  echo "ruvek/cat CR LF: $(spread_text "$spread_crlf") (target at most 1.5)"
  if [ -n "$base" ]; then
    echo "ruvek/base LF:    $(spread_text "$(ratio_spread ruvek_lf base_lf)")"
    echo "ruvek/base CR LF: $(spread_text "$(ratio_spread ruvek_crlf base_crlf)")"
  fi
  if [ "$real_status" != 0 ]; then
    echo "the real spools were not converted as text alike ($real_status): their times do not count"
    miss "real corpus"
  fi
  awk -v a="$(echo "$spread_lf" | cut -d' ' -f3)" -v b="$(echo "$spread_crlf" | cut -d' ' -f3)" \
    'BEGIN { exit !(a > 1.5 || b > 1.5) }' && miss "real corpus"
fi

# ---------------------------------------------------------------------------
# A file of 1 KB: the run's set-up against the copy's, many runs one after
# the other in each timed command.
if selected small; then
  small_runs=50
  small_rounds=11
  small_status=0
  "$ruvek" small.ps small.out >/dev/null || small_status=$?
  for round in $(seq 0 "$small_rounds"); do
    base_args=()
    [ -n "$base" ] && base_args=(-n base_small "for i in \$(seq $small_runs); do '$base' small.ps small.out > /dev/null; done")
    hyperfine --style none --warmup 1 --runs 2 --ignore-failure --export-csv "times_small_$round.csv" \
      -n small "for i in \$(seq $small_runs); do '$ruvek' small.ps small.out > /dev/null; done" "${base_args[@]}" \
      -n small_cat "for i in \$(seq $small_runs); do cat small.ps > small.cat; done" >/dev/null 2>&1
  done
  series=small series_rounds=$small_rounds
  spread_small=$(ratio_spread small small_cat)
  echo
  echo "== A file of $(stat -c %s small.ps) bytes, $small_runs runs one after the other in each timed command"
  awk -v r="$(round_median small)" -v c="$(round_median small_cat)" -v n="$small_runs" \
    'BEGIN { printf "ruvek IN OUT %.2f ms a run, cat IN > OUT %.2f ms\n", r / n * 1e3, c / n * 1e3 }'
  echo "minor page faults of one run: ruvek $(minor_faults "$ruvek" small.ps small.out), cat $(minor_faults cat small.ps)"
  echo "ruvek/cat: $(spread_text "$spread_small") (target at most 1.5)"
  [ -n "$base" ] && echo "ruvek/base: $(spread_text "$(ratio_spread small base_small)")"
  if [ "$small_status" != 0 ]; then
    echo "ruvek ended with status $small_status on the file of 1 KB: its times do not count"
    miss "1 KB file"
  fi
  awk -v a="$(echo "$spread_small" | cut -d' ' -f3)" 'BEGIN { exit !(a > 1.5) }' && miss "1 KB file"
  rm -f small.cat
fi
series="" series_rounds=0

# ---------------------------------------------------------------------------
# The generated corpus, for its special cases.
if selected text || selected encode || selected auto; then
  "$build/make_corpus" 100000000 corpus.ps
  # The same job as written where a line ends in LF.
  sed 's/\r$//' corpus.ps > corpus_lf.ps
  # Image data, which the windows of program text leave to the scanner.
  "$build/make_corpus" 100000000 corpus_img.ps images
  sync  # the new corpora are not still being written back while timed
  size=$(stat -c %s corpus.ps)
  size_lf=$(stat -c %s corpus_lf.ps)
  size_img=$(stat -c %s corpus_img.ps)
  echo
  echo "== Generated corpus: $size bytes, $(wc -l < corpus.ps) lines; LF form $size_lf bytes; images $size_img bytes; in $work"
fi

if selected text; then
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
  series="" series_rounds=$rounds
  echo
  echo "ruvek/fold by round, CR LF: $(by_round ruvek fold)"
  echo "ruvek/fold by round, LF:    $(by_round ruvek_lf fold_lf)"
  echo "pipe/fold by round, CR LF:  $(by_round pipe fold)"
  awk -v r="$(round_median ruvek)" -v f="$(round_median fold)" -v d="$(round_median dd)" \
      -v rf="$(ratio_median ruvek fold)" -v rd="$(ratio_median ruvek dd)" \
      -v rl="$(round_median ruvek_lf)" -v fl="$(round_median fold_lf)" -v dl="$(round_median dd_lf)" \
      -v rfl="$(ratio_median ruvek_lf fold_lf)" -v rdl="$(ratio_median ruvek_lf dd_lf)" \
      -v p="$(round_median pipe)" -v pl="$(round_median pipe_lf)" \
      -v rfp="$(ratio_median pipe fold)" -v rdp="$(ratio_median pipe dd)" \
      -v rfpl="$(ratio_median pipe_lf fold_lf)" -v rdpl="$(ratio_median pipe_lf dd_lf)" \
      -v ri="$(round_median ruvek_img)" -v fi="$(round_median fold_img)" -v di="$(round_median dd_img)" \
      -v rfi="$(ratio_median ruvek_img fold_img)" -v rdi="$(ratio_median ruvek_img dd_img)" \
      -v s="$size" -v sl="$size_lf" -v si="$size_img" -v rounds="$rounds" \
      -v st="$crlf_status" -v stl="$lf_status" -v stp="$pipe_status" -v sti="$img_status" \
      -v loadavg="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    bad = 0
    printf "\n== Generated corpus (load average %s; medians of %d rounds of 2 runs)\n", loadavg, rounds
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
      bad = 1
    }
    if (st != 0 || stl != 0) {
      printf "ruvek ended with status %d on the CR LF corpus, %d on the LF one: its times do not count\n", st, stl
      bad = 1
    }
    if (rf > 0.30 || rd > 2 || rfl > 0.30 || rdl > 2 ||
        rfp > 0.30 || rdp > 2 || rfpl > 0.30 || rdpl > 2)
      bad = 1
    exit bad
  }' || miss "generated corpus"

  if [ -n "$base" ]; then
    echo
    echo "== Against the baseline ($RUVEK_BENCH_BASELINE), in the same rounds"
    echo "ruvek/base by round, CR LF: $(by_round ruvek base)"
    echo "ruvek/base by round, LF:    $(by_round ruvek_lf base_lf)"
    echo "pipe/base by round, CR LF:  $(by_round pipe base_pipe)"
    echo "pipe/base by round, LF:     $(by_round pipe_lf base_pipe_lf)"
    echo "image/base by round:        $(by_round ruvek_img base_img)"
    awk -v rb="$(ratio_median ruvek base)" -v rbl="$(ratio_median ruvek_lf base_lf)" \
        -v pb="$(ratio_median pipe base_pipe)" -v pbl="$(ratio_median pipe_lf base_pipe_lf)" \
        -v ib="$(ratio_median ruvek_img base_img)" -v bfi="$(ratio_median base_img fold_img)" \
        -v rfi="$(ratio_median ruvek_img fold_img)" \
        -v bf="$(ratio_median base fold)" -v bfl="$(ratio_median base_lf fold_lf)" \
        -v rf="$(ratio_median ruvek fold)" -v rfl="$(ratio_median ruvek_lf fold_lf)" \
        -v rfp="$(ratio_median pipe fold)" -v rfpl="$(ratio_median pipe_lf fold_lf)" \
        -v bfp="$(ratio_median base_pipe fold)" -v bfpl="$(ratio_median base_pipe_lf fold_lf)" \
        -v st="$base_status" 'BEGIN {
      bad = 0
      printf "ruvek/base = %.3f CR LF, %.3f LF; pipe/base = %.3f CR LF, %.3f LF (medians of the rounds)\n", rb, rbl, pb, pbl
      printf "image data: ruvek/base = %.3f; x/fold, ruvek against base: %.3f / %.3f\n", ib, rfi, bfi
      printf "x/fold, ruvek against base: %.3f / %.3f CR LF, %.3f / %.3f LF, pipe %.3f / %.3f CR LF, %.3f / %.3f LF\n", rf, bf, rfl, bfl, rfp, bfp, rfpl, bfpl
      if (st != 0) { printf "the baseline failed or wrote other records (%d): no comparison\n", st; bad = 1 }
      if (rb > 1.10 || rbl > 1.10 || pb > 1.10 || pbl > 1.10 || ib > 1.10) bad = 1
      printf "within 10%% of the baseline: %s\n", bad ? "MISSED" : "met"
      exit bad
    }' || miss "baseline, generated corpus"
  fi
fi

# ---------------------------------------------------------------------------
# The encodings, each round timing one beside the command it is measured
# against: ascii85 against the copy, flate against gzip (whose output it
# is also measured against in size). Each pair has rounds of its own, so
# that no timed run waits behind the write-back of the other pair's
# outputs (flate and gzip write theirs for seconds).
if selected encode; then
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
  awk -v ta="$(round_median ascii85)" -v ted="$(round_median dd)" -v tf="$(round_median flate)" \
      -v tg="$(round_median gzip)" -v ra="$(ratio_median ascii85 dd)" -v rfz="$(ratio_median flate gzip)" \
      -v zf="$size_flate" -v zg="$size_gzip" -v ste="$enc_status" -v erounds="$enc_rounds" 'BEGIN {
    bad = 0
    printf "\n| encoding (medians of %d rounds) | s      | against        | s      | ratio |\n", erounds
    printf "|---------------------------------|--------|----------------|--------|-------|\n"
    printf "| --encode ascii85 corpus.ps      | %6.3f | dd bs=64k      | %6.3f | %5.2f |\n", ta, ted, ra
    printf "| --encode flate corpus.ps        | %6.3f | gzip -6 -c     | %6.3f | %5.2f |\n", tf, tg, rfz
    printf "ascii85/dd = %.2f (target at most 2.5); flate/gzip = %.2f (target at most 1.2)\n", ra, rfz
    printf "flate output %d bytes, gzip -6 %d bytes: %.3f times (target at most 1.3)\n", zf, zg, zf / zg
    if (ste != 0) {
      printf "an encoding ended with status %d: its times do not count\n", ste
      bad = 1
    }
    if (ra > 2.5 || rfz > 1.2 || zf / zg > 1.3) bad = 1
    exit bad
  }' || miss "encodings"
  series="" series_rounds=0
fi

# ---------------------------------------------------------------------------
# The default against --encode none on the files that need no encoding:
# the same records, and its decision costs within 5 %. Through a pipe to
# standard output the default spools the input and holds the records until
# the file is decided. Rounds of their own, interleaved, the median of the
# ratios within each round.
if selected auto; then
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
  awk -v rau="$(ratio_median auto none)" -v raul="$(ratio_median auto_lf none_lf)" \
      -v raup="$(ratio_median auto_pipe none_pipe)" -v stau="$auto_status" -v arounds="$auto_rounds" 'BEGIN {
    bad = 0
    printf "\ndefault/none (--encode auto against --encode none, medians of %d rounds) = %.3f CR LF, %.3f LF, %.3f LF through a pipe to standard output (target at most 1.05 from the file)\n", arounds, rau, raul, raup
    if (stau != 0) {
      printf "the default and --encode none differ or failed (%d): their times do not count\n", stau
      bad = 1
    }
    if (rau > 1.05 || raul > 1.05) bad = 1
    exit bad
  }' || miss "the default's decision"
  series="" series_rounds=0
fi

# ---------------------------------------------------------------------------
# A folder of 64 files of 1.5 MB (LF line ends, as written here), converted
# by one directory run and by one ruvek a file on every core. Names in a
# directory list hold no `/`, so both run inside the folder.
if selected tree; then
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
  (cd tree && "$ruvek" --jobs "$cores" list.dat > /dev/null) || tree_status=$?
  (cd tree && find . -name '*.ps' -print0 | xargs -0 -P"$cores" -n1 "$ruvek" > /dev/null) || tree_status=$?
  hyperfine --style none --warmup 1 --runs 10 --export-csv times_tree.csv \
    -n dir_run "cd tree && '$ruvek' list.dat > /dev/null" \
    -n dir_jobs "cd tree && '$ruvek' --jobs $cores list.dat > /dev/null" \
    -n xargs "cd tree && find . -name '*.ps' -print0 | xargs -0 -P$cores -n1 '$ruvek' > /dev/null" >/dev/null 2>&1
  t_dir=$(awk -F, '$1 == "dir_run" { print $4 }' times_tree.csv)
  t_jobs=$(awk -F, '$1 == "dir_jobs" { print $4 }' times_tree.csv)
  t_xargs=$(awk -F, '$1 == "xargs" { print $4 }' times_tree.csv)
  awk -v td="$t_dir" -v tj="$t_jobs" -v tx="$t_xargs" -v stt="$tree_status" -v cores="$cores" 'BEGIN {
    bad = 0
    printf "\n64 files of 1.5 MB: directory run %.3f s, find | xargs -P%d %.3f s (%.1f times as fast)\n", td, cores, tx, td / tx
    printf "64 files of 1.5 MB: directory run --jobs %d %.3f s, find | xargs -P%d %.3f s\n", cores, tj, cores, tx
    printf "jobs/xargs = %.2f (target at most 1.2)\n", tj / tx
    if (tj / tx > 1.2) bad = 1
    if (stt != 0) {
      printf "a tree run ended with status %d: its times do not count\n", stt
      bad = 1
    }
    exit bad
  }' || miss "directory runs"
  if [ -n "$base" ]; then
    # The two directory runs alternate too.
    hyperfine --style none --warmup 1 --runs 10 --export-csv times_tree_base.csv \
      -n dir_run "cd tree && '$ruvek' list.dat > /dev/null" \
      -n base_dir_run "cd tree && '$base' list.dat > /dev/null" >/dev/null 2>&1
    awk -v td="$(awk -F, '$1 == "dir_run" { print $4 }' times_tree_base.csv)" \
        -v tb="$(awk -F, '$1 == "base_dir_run" { print $4 }' times_tree_base.csv)" 'BEGIN {
      printf "directory run: %.3f s, base %.3f s (%.3f; within 10%%: %s)\n", td, tb, td / tb, td / tb > 1.10 ? "MISSED" : "met"
      exit td / tb > 1.10
    }' || miss "baseline, directory run"
  fi
fi

# ---------------------------------------------------------------------------
# Peak resident memory. A conversion's buffers become resident as it uses
# them: from 100 MB on it uses them all, and from there to 1 GB its memory
# may not grow.
if selected memory; then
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
  # The peaks for a generated input of $1 bytes: rss_$2 (by default),
  # rss_none_$2, rss_pipe_$2, rss_a85_$2, rss_flate_$2 and base_rss_$2.
  peaks_of() {
    "$build/make_corpus" "$1" mem_in.ps
    printf -v "rss_$2" %s "$(peak_kib mem_in.ps)"
    printf -v "rss_none_$2" %s "$(peak_none_kib mem_in.ps)"
    printf -v "rss_pipe_$2" %s "$(peak_pipe_kib mem_in.ps)"
    printf -v "rss_a85_$2" %s "$(peak_encode_kib ascii85 mem_in.ps)"
    printf -v "rss_flate_$2" %s "$(peak_encode_kib flate mem_in.ps)"
    printf -v "base_rss_$2" %s "$(if [ -n "$base" ]; then peak_kib mem_in.ps "$base"; else echo 0; fi)"
    rm -f mem_in.ps mem_in.out
  }
  peaks_of 1000 tiny
  peaks_of 1000000 small
  peaks_of 100000000 mid
  peaks_of 1000000000 large
  # shellcheck disable=SC2154 # set by peaks_of
  awk -v mt="$rss_tiny" -v ms="$rss_small" -v mm="$rss_mid" -v ml="$rss_large" \
      -v mns="$rss_none_small" -v mnm="$rss_none_mid" -v mnl="$rss_none_large" \
      -v mps="$rss_pipe_small" -v mpm="$rss_pipe_mid" -v mpl="$rss_pipe_large" \
      -v mas="$rss_a85_small" -v mal="$rss_a85_large" -v mfs="$rss_flate_small" -v mfl="$rss_flate_large" 'BEGIN {
    bad = 0
    printf "\npeak RSS of --encode ascii85: %d KiB for 1 MB, %d KiB for 1 GB; flate: %d and %d (target within 1024)\n", mas, mal, mfs, mfl
    if (mal - mas > 1024 || mas - mal > 1024 || mfl - mfs > 1024 || mfs - mfl > 1024) bad = 1
    printf "peak RSS of --encode none: %d KiB for 1 MB, %d for 100 MB, %d for 1 GB; the default through a pipe (spooled): %d, %d and %d (target under 8192, 1 GB within 1024 of 100 MB)\n", mns, mnm, mnl, mps, mpm, mpl
    if (mpl - mpm > 1024 || mpm - mpl > 1024 || mnl - mnm > 1024 || mnm - mnl > 1024) bad = 1
    if (mnl >= 8192 || mnm >= 8192 || mpl >= 8192 || mpm >= 8192) bad = 1
    printf "peak RSS: %d KiB for 1 KB, %d for 1 MB, %d for 100 MB, %d for 1 GB (target under 8192, 1 GB within 1024 of 100 MB)\n", mt, ms, mm, ml
    if (mt >= 8192 || ms >= 8192 || mm >= 8192 || ml >= 8192 || ml - mm > 1024 || mm - ml > 1024) bad = 1
    exit bad
  }' || miss "memory"
  if [ -n "$base" ]; then
    # shellcheck disable=SC2154 # set by peaks_of
    awk -v ms="$rss_small" -v ml="$rss_large" -v bs="$base_rss_small" -v bl="$base_rss_large" 'BEGIN {
      bad = ms - bs > 256 || ml - bl > 256
      printf "peak RSS: %d / %d KiB for 1 MB, %d / %d KiB for 1 GB (ruvek / base; within 256 more: %s)\n", ms, bs, ml, bl, bad ? "MISSED" : "met"
      exit bad
    }' || miss "baseline, memory"
  fi
fi

echo
if [ "$verdict" = met ]; then
  echo "targets: met"
else
  echo "targets: MISSED ($(IFS=,; echo "${missed[*]}" | sed 's/,/, /g'))"
fi
