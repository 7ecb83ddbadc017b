#!/usr/bin/env bash
# A reference table of instruction timings on this machine:
#   bash bench/instructions.sh [ZENTORIK]
# runs zentorik time over bench/instructions.txt (integer, lea forms,
# shifts, multiplies, divides, loads and stores, SSE, AVX, AVX-512 where the
# processor has it, shuffles, conversions) and prints a Markdown table of
# latency and reciprocal throughput in core clocks, beside the published
# figures of bench/published-zen5.txt where this processor is of that
# family and they give one, with the difference. Instructions this
# processor lacks are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
zentorik=${1:-build/linux/console/zentorik}
[ -x "$zentorik" ] || { echo "instructions: build the program first (cmake --build build/linux), or name it" >&2; exit 2; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
# Those the processor lacks are refused by name; keep the rest.
while IFS= read -r line; do
  case $line in '#'* | '') continue ;; esac
  if "$zentorik" time --repeat 1 "$line" >/dev/null 2>&1; then echo "$line" >>"$list"; fi
done <bench/instructions.txt
"$zentorik" time --json --from "$list" | python3 -c '
import json, sys
published = {}
family = None
for line in open("bench/published-zen5.txt"):
    line = line.split("#")[0].strip()
    if not line:
        continue
    text, latency, throughput = [part.strip() for part in line.split("|")]
    published[text] = (float(latency) if latency != "-" else None, float(throughput) if throughput != "-" else None)
records = [json.loads(line) for line in sys.stdin]
context = records[0]
zen5 = "Turin" in context.get("brand", "") or context.get("family") == 0x1A
print("On %s (CPU %s), %s runs each; published: %s." % (context.get("brand"), records[1]["cpu"] if len(records) > 2 else "-",
      context["run"]["precise"], "Zen 5" if zen5 else "not this family, left out"))
print()
print("| instruction | latency | throughput | chain | published | difference |")
print("|---|---:|---:|---|---:|---:|")
def cell(value):
    return "-" if value is None else "%.3f" % value
for r in records:
    if r["type"] != "instruction":
        continue
    lat = r["latency"]["clocks"] if r["latency"] else None
    thr = r["throughput"]["clocks"]
    chain = r["latency"]["chain"] if r["latency"] else "none"
    pub, diff = "", ""
    if zen5 and r["instruction"] in published:
        pl, pt = published[r["instruction"]]
        pub = "%s / %s" % ("-" if pl is None else "%g" % pl, "-" if pt is None else "%g" % pt)
        parts = []
        if pl is not None and lat is not None:
            parts.append("%+.1f %%" % (100 * (lat - pl) / pl))
        if pt is not None and thr is not None:
            parts.append("%+.1f %%" % (100 * (thr - pt) / pt))
        diff = " / ".join(parts)
    print("| `%s` | %s | %s | %s | %s | %s |" % (r["instruction"], cell(lat), cell(thr), chain, pub, diff))
'
