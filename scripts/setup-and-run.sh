#!/usr/bin/env bash
# Fresh machine: install the packages, build, and run the main job on the bundled example:
# the seismic assessment of a two-storey masonry house (Examples/TwoStoreyHouse.mrv) by
# the main program in batch mode, all sixteen pushover analyses and the static analysis.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
rm -rf Examples/results
mkdir -p Examples/results
cp Examples/TwoStoreyHouse.mrv Examples/results/
cd Examples/results
# "/rtf" writes the assessment protocol, TwoStoreyHouse.rtf, beside the project; its
# building picture is drawn by OpenGL, on a virtual X server when there is no display.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${run[@]}" ../../build/bin/Morvane TwoStoreyHouse.mrv /batch_execute /backupinpoutfiles /rtf
# One line per analysis from the engine files the run keeps: the largest base shear, the
# top displacement at the end and the limit states of the last step. A step the engine
# tried again after reducing its load is printed once per try, and every try the model was
# brought back from is followed by the restore notice: the try that stays counts. The last
# column names the step that found no equilibrium after its shorter and longer tries and
# was taken back, ending the curve (see the program's console lines above the table).
printf "%-4s %-3s %-4s %-10s %5s %15s %14s  %-7s %-7s %s\n" kind dir ecc pattern steps "max force [kN]" "top disp. [m]" ULS DLS "taken back"
for out in TwoStoreyHouse/TwoStoreyHouse_*.out; do
  kind=$(basename "$out" .out); kind=${kind##*_}
  back=$( (grep -a 'the analysis ends there' "${out%.out}.msg" | grep -o 'Step [0-9]*' || true) | awk '{ print $2 }' | head -1)
  awk -v kind="$kind" -v back="${back:--}" '
    $2 == "Step:" && $1 == "LD_DIAGRAM_VALUE_X" { x[$3] = $8; last = $3 }
    $2 == "Step:" && $1 == "LD_DIAGRAM_VALUE_Y" { force[$3] = $8 < 0 ? -$8 : $8; last = $3 }
    $2 == "Step:" && $1 == "PUSHOVER_ANALYSIS" { uls[$3] = $9; dls[$3] = $12 }
    /restored from the file/ { delete x[last]; delete force[last]; delete uls[last]; delete dls[last] }
    END {
      for (step in force) if (force[step] > vmax) vmax = force[step]
      for (step in x) if (step + 0 > n) n = step + 0
      d = x[n]; u = uls[n]; l = dls[n]
      k = kind + 0
      if (k == 17) { dir = "-"; ecc = "-"; pat = "static"; u = "-"; l = "-" }
      else {
        split("+X -X +Y -Y", dirs, " ")
        dir = dirs[int((k - 1) / 4) + 1]
        ecc = (int((k - 1) / 2) % 2 == 0) ? "+" : "-"
        pat = ((k - 1) % 2 == 1) ? "triangular" : "uniform"
      }
      printf "%-4s %-3s %-4s %-10s %5d %15.2f %14.6f  %-7s %-7s %s\n", kind, dir, ecc, pat, n, vmax, d, u, l, back
    }' "$out"
done
echo "Results: $(pwd)/TwoStoreyHouse.mrv (the project with its results),"
echo "         $(pwd)/TwoStoreyHouse.rtf (the assessment protocol),"
echo "         $(pwd)/TwoStoreyHouse/ (each analysis's engine input, output, messages, errors and series)"
