#!/usr/bin/env bash
# Fresh machine: install the packages, build, and run the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build/bin/ZeltoConsole Examples/Cantilever.inp
