#!/usr/bin/env bash
# Makes the corpus of real PostScript for the rendering test: the
# distribution's producers run on the small inputs in inputs/, and PostScript
# files that Debian packages ship. Each file is written as its producer wrote
# it (LF line ends); the test makes the CR LF form itself.
#
#   make_corpus.sh --install        install the producers that are missing
#   make_corpus.sh [--install] DIR  (install, then) make the corpus in DIR
#
# DIR gets one file per document, named PRODUCER-WHAT.EXT, and the file
# MISSING, one line per document that could not be made because its
# producer is not installed. A producer that is installed but fails stops
# the script with status 1.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
inputs="$here/inputs"
install=0
if [ "${1:-}" = "--install" ]; then
  install=1
  shift
fi
if [ $# -gt 1 ] || { [ $install = 0 ] && [ $# = 0 ]; }; then
  echo "usage: make_corpus.sh [--install] [DIR]" >&2
  exit 2
fi

# Debian's python3 (python3-cairo and python3-matplotlib are its modules),
# whatever python3 comes first on PATH.
py=/usr/bin/python3
# /usr/bin first: ImageMagick's convert, not a program of the same name.
export PATH="/usr/bin:/bin:$PATH"

has_module() { [ -x "$py" ] && "$py" -c "import $1" 2>/dev/null; }
groff_has_ms() { command -v groff >/dev/null && echo .LP | groff -ms -Z >/dev/null 2>&1; }
bwipp=/usr/share/libpostscriptbarcode/barcode.ps
# Tk's logos: Adobe Illustrator's EPS, whose readers skip lines up to a
# comment such as %AI5_End_NonPrinting--.
tk_images=/usr/share/tcltk/tk8.6/images
vim_prints() { command -v vim >/dev/null && vim --version 2>/dev/null | grep -q '+postscript'; }

if [ $install = 1 ]; then
  need=()
  for pair in groff:groff-base enscript:enscript a2ps:a2ps gnuplot:gnuplot-nox \
              dot:graphviz convert:imagemagick pnmtops:netpbm pdftops:poppler-utils \
              gs:ghostscript rsvg-convert:librsvg2-bin paps:paps graph:plotutils \
              fig2dev:fig2dev psnup:psutils gzip:gzip lilypond:lilypond epstool:epstool \
              c44:djvulibre-bin djvups:djvulibre-bin; do
    # Debian's own, in /usr/bin: a program of the same name elsewhere on
    # PATH (a stand-in convert) is not the producer.
    [ -x "/usr/bin/${pair%%:*}" ] || [ -x "/bin/${pair%%:*}" ] || need+=("${pair#*:}")
  done
  [ -f "$bwipp" ] || need+=(libpostscriptbarcode)
  [ -f "$tk_images/logo.eps" ] || need+=(libtk8.6)
  has_module cairo || need+=(python3-cairo)
  has_module matplotlib || need+=(python3-matplotlib)
  vim_prints || need+=(vim)
  # groff-base alone has no ms macros; the full groff package brings them.
  groff_has_ms || need+=(groff)
  if [ ${#need[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # Package lists fetched within the hour (by the CI script) are used as
    # they are.
    [ -n "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -60 2>/dev/null)" ] ||
      apt-get update -qq
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}" </dev/null
  fi
  [ $# = 1 ] || exit 0
fi

out="$(mkdir -p "$1" && cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: >"$out/MISSING"

# The producers put dates and times into their headers and page titles; one
# fixed time keeps the corpus the same from run to run.
export SOURCE_DATE_EPOCH=946684800 TZ=UTC LC_ALL=C.UTF-8
cp -r "$inputs/." "$work/"
touch -d @946684800 "$work"/*
cd "$work"

missing() { echo "$1 (needs $2)" >>"$out/MISSING"; }

# produce NAME PROGRAM ARGS...: runs the producer in the work directory, where
# it writes NAME (the argument {} stands for that name; a producer may put the
# name into the file), then moves NAME to DIR; without PROGRAM the document
# is missing.
produce() {
  local name="$1" program="$2"
  shift 2
  local args=() a
  for a in "$@"; do args+=("${a//\{\}/$name}"); done
  if ! command -v "$program" >/dev/null; then
    missing "$name" "$program"
    return 0
  fi
  rm -f "$name" "$out/$name"
  if ! "$program" "${args[@]}" </dev/null >"$work/log" 2>&1 || [ ! -s "$name" ]; then
    echo "make_corpus.sh: $program could not make $name:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  mv "$name" "$out/$name"
}

# to_stdout NAME PROGRAM ARGS...: as produce, for a producer that writes the
# document to its standard output.
to_stdout() {
  local name="$1"
  shift
  if ! command -v "$1" >/dev/null; then
    missing "$name" "$1"
    return 0
  fi
  produce "$name" sh -c '"$@" >"$0"' {} "$@"
}

# A small picture for the image converters: 64 by 48 colour gradients.
awk 'BEGIN { w = 64; h = 48; print "P3"; print w, h; print 255
  for (y = 0; y < h; y++) { for (x = 0; x < w; x++)
    printf "%d %d %d ", (x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256; print "" } }' >picture.ppm

# groff: a manual page (the project's own) and a page through tbl, pic, eqn.
to_stdout groff-man.ps groff -man -Tps "$here/../../ruvek.1"
to_stdout groff-ms.ps groff -t -p -e -ms -Tps page.ms

# Text printers.
produce enscript-text.ps enscript -q -p {} notes.txt
produce enscript-fancy.ps enscript -q -G -2r --color --highlight=c -p {} sample.c
produce a2ps-text.ps a2ps -q -o {} notes.txt
produce a2ps-c.ps a2ps -q --pretty-print=c -2 -o {} sample.c
to_stdout paps-text.ps paps --paper=a4 unicode.txt
if vim_prints; then
  produce vim-hardcopy.ps vim -N -u NONE -i NONE -n -es -c 'syntax on' -c 'set printoptions=paper:a4' \
    -c 'hardcopy > {}' -c 'qa!' sample.c
else
  missing vim-hardcopy.ps "vim with +postscript"
fi

# Plots and graphs.
produce gnuplot-lines.eps gnuplot -e 'set terminal postscript eps color; set output "{}"' chart.gp
produce gnuplot-image.ps gnuplot -e 'set terminal postscript color level3; set output "{}"' heat.gp
produce gnuplot-image-level1.ps gnuplot -e 'set terminal postscript color level1; set output "{}"' heat.gp
produce gnuplot-cairo.eps gnuplot -e 'set terminal epscairo; set output "{}"' chart.gp
to_stdout graphviz-ps.ps dot -Tps graph.dot
to_stdout graphviz-ps2.ps dot -Tps2 graph.dot
to_stdout graphviz-cairo.ps dot -Tps:cairo graph.dot
to_stdout plotutils-graph.ps graph -T ps -X x -Y "x squared" points.dat
to_stdout plotutils-pic2plot.ps pic2plot -T ps pipeline.pic
produce fig2dev-ps.ps fig2dev -L ps drawing.fig {}
produce fig2dev-eps.eps fig2dev -L eps drawing.fig {}

# Images.
to_stdout netpbm-pnmtops.ps pnmtops -nocenter picture.ppm
to_stdout netpbm-pnmtops-rle.ps pnmtops -rle picture.ppm
to_stdout netpbm-pnmtops-ascii85.ps pnmtops -psfilter -ascii85 -flate picture.ppm
# The security policy of Debian's ImageMagick forbids the coders named PS,
# PS2, PS3 and EPS; the same writers under their other names are allowed.
produce imagemagick-level1.eps convert picture.ppm EPSF:{}
produce imagemagick-level1-preview.eps convert picture.ppm EPSI:{}
produce imagemagick-level2.eps convert picture.ppm EPS2:{}
produce imagemagick-level3.eps convert picture.ppm EPS3:{}

# cairo, directly and through librsvg; matplotlib.
if has_module cairo; then
  produce cairo.ps "$py" cairo_pages.py ps {}
  produce cairo.eps "$py" cairo_pages.py eps {}
  produce cairo-pdf.pdf "$py" cairo_pages.py pdf {}
else
  missing cairo.ps python3-cairo; missing cairo.eps python3-cairo
fi
produce librsvg.ps rsvg-convert -f ps -o {} drawing.svg
produce librsvg.eps rsvg-convert -f eps -o {} drawing.svg
if has_module matplotlib; then
  produce matplotlib.ps "$py" mpl_figure.py {}
  produce matplotlib.eps "$py" mpl_figure.py {}
else
  missing matplotlib.ps python3-matplotlib; missing matplotlib.eps python3-matplotlib
fi

# LilyPond: a score whose fonts are embedded as binary CFF data
# ("/C059-Roman 70299 StartData" and the font's bytes).
produce lilypond-score.ps lilypond -dno-point-and-click --ps -o lilypond-score tune.ly

# epstool: a DOS EPS file, fig2dev's EPS with a TIFF preview added (the
# preview drawn by Ghostscript).
if [ -s "$out/fig2dev-eps.eps" ]; then
  cp "$out/fig2dev-eps.eps" drawing.eps
  produce epstool-tiff-preview.eps epstool --add-tiff-preview --device tiffg3 --dpi 36 \
    drawing.eps {}
fi

# From PDF and through Ghostscript's own PostScript writers.
# (from files in the work directory, whose names some producers record)
if [ -s "$out/cairo-pdf.pdf" ]; then
  mv "$out/cairo-pdf.pdf" cairo.pdf
  produce pdftops-cairo.ps pdftops cairo.pdf {}
  produce pdftops-cairo-level1.ps pdftops -level1 cairo.pdf {}
  produce pdftops-cairo.eps pdftops -eps -f 1 -l 1 cairo.pdf {}
fi
if [ -s "$out/groff-ms.ps" ]; then
  cp "$out/groff-ms.ps" page.ps
  produce ps2pdf.pdf ps2pdf page.ps {}
  mv "$out/ps2pdf.pdf" page.pdf
  produce pdftops-ps2pdf.ps pdftops -level3 page.pdf {}
  produce ghostscript-ps2write.ps gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write -sOutputFile={} page.ps
  produce ghostscript-eps2write.eps gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile={} page.ps
  produce ghostscript-ps2epsi.epsi ps2epsi page.ps {}
  produce psutils-psnup.ps psnup -q -2 page.ps {}
fi

# Shipped in Debian packages: groff's examples, plotutils' pic macros,
# Ghostscript's test pages.
ship() {
  local name="$1" source="$2" package="$3"
  if [ ! -f "$source" ]; then
    missing "$name" "$package"
  elif [[ "$source" == *.gz ]]; then
    gzip -dc "$source" >"$out/$name"
  else
    cp "$source" "$out/$name"
  fi
}
examples=/usr/share/doc/groff-base/examples
ship shipped-groff-gnu.eps "$examples/gnu.eps.gz" groff-base
ship shipped-groff-penguin.ps "$examples/mom/penguin.ps.gz" groff-base
ship shipped-groff-chess_board.ps "$examples/hdtbl/chess_board.ps.gz" groff-base
ship shipped-groff-color_boxes.ps "$examples/hdtbl/color_boxes.ps.gz" groff-base
ship shipped-groff-grnexmpl.ps "$examples/grnexmpl.ps.gz" groff-base
ship shipped-groff-meintro.ps /usr/share/doc/groff-base/meintro.ps.gz groff-base
ship shipped-plotutils-picmacros.ps /usr/share/doc/plotutils/pic2plot/picmacros.ps.gz plotutils
ship shipped-tk-logo.eps "$tk_images/logo.eps" libtk8.6
ship shipped-tk-pwrdlogo.eps "$tk_images/pwrdLogo.eps" libtk8.6
gslib=$(ls -d /usr/share/ghostscript/*/lib 2>/dev/null | head -n 1)
for page in lines.ps zeroline.ps image-qa.ps; do
  ship "shipped-ghostscript-$page" "${gslib:-/nonexistent}/$page" ghostscript
done

# Barcode Writer in Pure PostScript: its resources, data run at once by
# "currentfile /ASCII85Decode filter cvx exec" and written as art with
# blanks, then a page that uses them.
if [ -f "$bwipp" ]; then
  cat "$bwipp" bwipp-page.ps >"$out/bwipp-barcodes.ps"
else
  missing bwipp-barcodes.ps libpostscriptbarcode
fi

# djvups: its prolog names the ASCII85 filter in a procedure, its data
# comes some hundred lines later.
if command -v c44 >/dev/null; then
  c44 picture.ppm picture.djvu >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  produce djvups-picture.ps djvups picture.djvu {}
else
  missing djvups-picture.ps c44
fi

# Written by hand: lines read up to a %-EOD- mark, data read by readstring,
# an EPS file without showpage, a picture read a filter a scan line.
for name in eod-reader.ps readstring-reader.ps eps-without-showpage.eps scanline-filters.eps; do
  cp "$inputs/$name" "$out/$name"
done

count=$(ls "$out" | grep -vc '^MISSING$' || true)
echo "make_corpus.sh: $count documents in $out, $(wc -l <"$out/MISSING") missing"
