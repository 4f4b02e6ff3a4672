#!/usr/bin/env bash
# Measures how faithfully a ruvek binary converts the corpus of real
# producers' files: each document, as produced and in CR LF, is converted and
# drawn by Ghostscript at 50 dpi against the document as produced (a CR LF
# twin that Ghostscript draws otherwise, as one with binary or byte-counted
# data, against its own drawing; one that it cannot draw is left out as
# twin-fails). Prints one
# line per document and variant, then the table of producers against results
# (the table of docs/fidelity.md). Not part of the tests: the rendering test checks the
# same for the ruvek it is built with.
#
#   fidelity.sh [-j JOBS] RUVEK [OPTION...]   (the options go to ruvek)
set -euo pipefail

jobs=4
if [ "${1:-}" = -j ]; then
  jobs="$2"
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: fidelity.sh [-j JOBS] RUVEK [OPTION...]" >&2
  exit 2
fi
ruvek="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
export RUVEK_OPTIONS="$*"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash "$here/make_corpus.sh" "$work/corpus" >&2

# One document: prints "NAME VARIANT RESULT" for each variant.
measure() {
  local doc="$1" ruvek="$2" work="$3"
  local name dir
  name="$(basename "$doc")"
  dir="$work/$name.d"
  mkdir -p "$dir"
  draw() {  # draw FILE PREFIX: page images PREFIX-NNNN.png; status of gs
    timeout 60 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 \
      -sOutputFile="$2-%04d.png" "$1" >"$2.log" 2>&1 </dev/null
  }
  if ! draw "$doc" "$dir/orig" || grep -q 'Error' "$dir/orig.log"; then
    echo "$name lf original-fails"
    echo "$name crlf original-fails"
    return
  fi
  local variant ref
  for variant in lf crlf; do
    ref=orig
    if [ $variant = lf ]; then
      cp "$doc" "$dir/in.ps"
    else
      # LF line ends become CR LF; CR LF stays.
      perl -pe 's/(?<!\r)\n/\r\n/g' "$doc" >"$dir/in.ps"
      if ! cmp -s "$doc" "$dir/in.ps"; then
        if ! draw "$dir/in.ps" "$dir/twin" || grep -q 'Error' "$dir/twin.log" ||
           [ ! -e "$dir/twin-0001.png" ]; then
          echo "$name crlf twin-fails"
          continue
        fi
        local same=1 t
        for t in "$dir"/twin-*.png; do
          cmp -s "$t" "$dir/orig-${t##*/twin-}" || same=0
        done
        [ "$(ls "$dir" | grep -c '^twin-.*\.png$')" = "$(ls "$dir" | grep -c '^orig-.*\.png$')" ] || same=0
        [ $same = 1 ] || ref=twin
      fi
    fi
    rm -f "$dir/in.out"
    local status=0
    (cd "$dir" && "$ruvek" $RUVEK_OPTIONS in.ps in.out >console.txt 2>&1 </dev/null) || status=$?
    local result records=""
    if [ $status = 0 ] && ! perl -0777 -ne '$ok = !length || /\r\n\z/;
        for (split /\r\n/) { $ok = 0 if length > 79 || /[\r\n]/ }
        exit !$ok' "$dir/in.out"; then
      records=" bad-records"
    fi
    if [ $status != 0 ]; then
      if grep -aq 'Unable to break' "$dir/console.txt"; then result=refused; else result=error; fi
    elif ! draw "$dir/in.out" "$dir/conv" || grep -q 'Error' "$dir/conv.log"; then
      result=gs-error
    else
      result=identical
      local pages_in pages_out p
      pages_in=$(ls "$dir" | grep -c "^$ref-.*\\.png\$" || true)
      pages_out=$(ls "$dir" | grep -c '^conv-.*\.png$' || true)
      if [ "$pages_in" != "$pages_out" ]; then
        result=different
      else
        for p in "$dir"/$ref-*.png; do
          cmp -s "$p" "$dir/conv-${p##*/$ref-}" || { result=different; break; }
        done
      fi
    fi
    rm -f "$dir"/conv-*.png
    echo "$name $variant $result$records"
  done
  rm -rf "$dir"
}
export -f measure

ls "$work/corpus" | grep -v '^MISSING$' | sed "s|^|$work/corpus/|" |
  xargs -P "$jobs" -I{} bash -c 'measure "$1" "$2" "$3"' _ {} "$ruvek" "$work" |
  sort >"$work/results"
cat "$work/results"
echo
# The table: per producer (the name up to its first -, after shipped- for
# the files that a package ships), the counts of each result, as produced and in CR LF.
awk '
  { name = $1; sub(/\.[^.]*$/, "", name)
    shipped = sub(/^shipped-/, "", name)
    p = substr(name, 1, index(name "-", "-") - 1)
    if (shipped) p = "shipped with " p
    r = $3
    if ($2 == "lf") { files[p]++; total++ }
    count[p, $2, r]++; sum[$2, r]++; order[p] = 1
    if ($4 == "bad-records") { count[p, $2, "bad"]++; sum[$2, "bad"]++ } }
  function cell(p, v,   s, k, n) {
    s = ""; n = split("identical different refused gs-error error original-fails twin-fails", k, " ")
    for (i = 1; i <= n; i++) if (count[p, v, k[i]] > 0) s = s (s == "" ? "" : ", ") count[p, v, k[i]] " " k[i]
    if (count[p, v, "bad"] > 0) s = s "; " count[p, v, "bad"] " with bad records"
    return s }
  END {
    print "| producer | files | as produced (LF) | in CR LF |"
    print "|---|---|---|---|"
    n = asorti(order, names)
    for (j = 1; j <= n; j++) print "| " names[j] " | " files[names[j]] " | " cell(names[j], "lf") " | " cell(names[j], "crlf") " |"
    for (k in sum) { split(k, parts, SUBSEP); count["all", parts[1], parts[2]] = sum[k] }
    print "| **all** | " total " | " cell("all", "lf") " | " cell("all", "crlf") " |"
  }' "$work/results"
