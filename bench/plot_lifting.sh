#!/usr/bin/env bash
# plot_lifting.sh: time against degree of the four liftings at n = 4 (dfx = dfy = 25, 50,
# 100, 200), measured by bench_flint_cubic in one run, and of the threaded cubic lifting
# with eight threads (bench_flint_cubic_threads, wall-clock time, right after); fits the
# exponent of each and draws docs/lifting-growth.png with gnuplot.
#
# Usage: bench/plot_lifting.sh [path/to/bench_flint_cubic] [output.png]
# (bench_flint_cubic_threads is taken from the same folder.)
# Needs gnuplot and Debian's /usr/bin/python3. The run takes a few minutes (the quartic
# lifting and FLINT's linear one at degree 200 dominate it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$here/build/bench/bench_flint_cubic}
out=${2:-$here/docs/lifting-growth.png}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bench" --benchmark_filter='^BM_((HenselLiftCubic|FlintHliftCubic|HenselLiftQuartic|FlintHlift)/n:4/dfx:(25|50)/|Growth_)' \
    --benchmark_out="$tmp/single.json" --benchmark_out_format=json >/dev/null
"$(dirname "$bench")/bench_flint_cubic_threads" --benchmark_filter='^BM_Growth_' \
    --benchmark_out="$tmp/threads.json" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$tmp/single.json" "$tmp/threads.json" "$tmp/run.json" <<'PY'
import json, sys
a, b = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
a["benchmarks"] += b["benchmarks"]
json.dump(a, open(sys.argv[3], "w"), indent=1)
PY
cp "$tmp/run.json" "${out%.png}.json"

/usr/bin/python3 - "$tmp/run.json" "$tmp" <<'PY'
import json, math, re, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
names = {"HenselLiftCubic": "dizida2 cubic (HenselLiftCubic)",
         "FlintHliftCubic": "FLINT cubic (n_bpoly_mod_hlift_cubic)",
         "HenselLiftQuartic": "dizida2 quartic (HenselLiftQuartic)",
         "FlintHlift": "FLINT linear (n_bpoly_mod_hlift)",
         "HenselLiftCubicThreads": "dizida2 cubic, 8 threads (HenselLiftCubicThreads, wall clock)"}
data = {k: {} for k in names}
for r in runs:
    m = re.match(r"BM_(?:Growth_)?(\w+)/n:4/dfx:(\d+)/dfy:\d+", r["name"])
    if not m or m.group(1) not in data or r.get("run_type") == "aggregate":
        continue
    # The threaded lifting counts wall-clock time (its processor time adds up the threads).
    t = r["real_time"] if m.group(1) == "HenselLiftCubicThreads" else r["cpu_time"]
    ms = t * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[r["time_unit"]]
    data[m.group(1)][int(m.group(2))] = ms
with open(sys.argv[2] + "/fit.txt", "w") as fit:
    for k, pts in data.items():
        ds = sorted(pts)
        with open("%s/%s.dat" % (sys.argv[2], k), "w") as f:
            for d in ds:
                f.write("%d %.6f\n" % (d, pts[d]))
        if len(ds) >= 2:
            xs = [math.log(d) for d in ds]
            ys = [math.log(pts[d]) for d in ds]
            mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
            e = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        else:
            e = float("nan")
        fit.write("%s\t%.2f\t%s\n" % (k, e, names[k]))
        print("%-20s exponent %.2f   %s" % (k, e, "  ".join("d=%d: %.3g ms" % (d, pts[d]) for d in ds)))
PY

plot=""
while IFS=$'\t' read -r key exp title; do
    plot+="${plot:+, }'$tmp/$key.dat' using 1:2 with linespoints lw 2 pt 7 title '$title, exponent $exp'"
done <"$tmp/fit.txt"
gnuplot <<GP
set terminal pngcairo size 900,600 font ",11" noenhanced
set output '$out'
set logscale xy
set xlabel 'dfx = dfy (n = 4, p = 2^62 - 57)'
set ylabel 'time of one lifting (ms; processor time, wall clock for threads)'
set title 'Hensel lifting: time against degree'
set key top left
set grid
set xtics (25, 50, 100, 200)
set xrange [20:250]
plot $plot
GP
echo "wrote $out"
