#!/usr/bin/env bash
# Fresh machine: install the packages, build, and run the main job on the bundled example:
# the pushover analysis of a one-storey masonry wall (two piers, a spandrel, a rigid
# floor) as the main program writes it for the engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
mkdir -p Examples/results
cp Examples/MasonryWall.inp Examples/results/
cd Examples/results
../../build/bin/ZeltoConsole MasonryWall.inp
# The capacity curve from the load-displacement monitors and the limit-state words.
awk '$2 == "Step:" && $3 >= 2 {
       if ($1 == "LD_DIAGRAM_VALUE_X") d[$3] = $8
       else if ($1 == "LD_DIAGRAM_VALUE_Y") v[$3] = -$8
       else if ($1 == "PUSHOVER_ANALYSIS") { st[$3] = $8; uls[$3] = $9; dls[$3] = $12; n = $3 }
     }
     END {
       printf "%5s %14s %16s  %-9s %-9s %-9s\n", "step", "top displ. [m]", "base shear [kN]", "analysis", "ULS", "DLS"
       for (i = 2; i <= n; ++i) printf "%5d %14.6f %16.3f  %-9s %-9s %-9s\n", i, d[i], v[i], st[i], uls[i], dls[i]
     }' MasonryWall.out
echo "Results: $(pwd)/MasonryWall.out (tables), MasonryWall.csv (series), MasonryWall.err (iterations)"
