#!/usr/bin/env bash
# plot_poly_large.sh: log-log time against degree of the univariate products, division and
# gcds, ours and FLINT's nmod_poly, from the CSV rows of bench_flint_poly_large; draws
# docs/poly-large.png with gnuplot (one panel per operation, both primes).
#
# Usage: bench/plot_poly_large.sh [rows.csv ...] [--out=file.png]
# Without CSV files it runs build/bench/bench_flint_poly_large first (several minutes).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/docs/poly-large.png
csvs=()
for a in "$@"; do
  case $a in
    --out=*) out=${a#--out=} ;;
    *) csvs+=("$a") ;;
  esac
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ ${#csvs[@]} -eq 0 ]; then
  "$here/build/bench/bench_flint_poly_large" --ops=mul,sqr,div --csv="$tmp/a.csv" >/dev/null
  "$here/build/bench/bench_flint_poly_large" --ops=gcd,gcdext --max=16384 --csv="$tmp/b.csv" >/dev/null
  csvs=("$tmp/a.csv" "$tmp/b.csv")
fi
cat "${csvs[@]}" > "$tmp/all.csv"
# one data file per (operation, prime): degree, ours, FLINT (seconds)
for op in mul sqr div gcd gcdext; do
  for pr in 2^63-25 2^31-1; do
    awk -F, -v op="$op" -v pr="$pr" '$1 == op && $2 == pr { print $3, $4, $5 }' "$tmp/all.csv" | sort -n \
      > "$tmp/$op-${pr//^/}.dat"
  done
done
gnuplot <<GP
set terminal pngcairo size 1400,900 font ",11"
set output "$out"
set multiplot layout 2,3 title "Dense univariate arithmetic mod p: dizida2 and FLINT 2.9 nmod\\\\_poly (same run)"
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set grid
set xlabel "degree"
set ylabel "seconds"
set key top left
do for [op in "mul sqr div gcd gcdext"] {
  set title op
  plot "$tmp/".op."-263-25.dat" using 1:2 with linespoints lw 2 lc rgb "#1f77b4" title "dizida2, p = 2^{63}-25", \
       "$tmp/".op."-263-25.dat" using 1:3 with linespoints lw 2 dt 2 lc rgb "#1f77b4" title "FLINT, p = 2^{63}-25", \
       "$tmp/".op."-231-1.dat" using 1:2 with linespoints lw 2 lc rgb "#d62728" title "dizida2, p = 2^{31}-1", \
       "$tmp/".op."-231-1.dat" using 1:3 with linespoints lw 2 dt 2 lc rgb "#d62728" title "FLINT, p = 2^{31}-1"
}
unset multiplot
GP
echo "wrote $out"
