#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the main job need, and the
# packages named as arguments. The drawing tests run on Mesa's software renderer
# (llvmpipe) under Xvfb, which the Mesa driver packages bring.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-dev liblapacke-dev libjemalloc-dev
  python3-dev libnanoflann-dev libsuitesparse-dev libmetis-dev libceres-dev
  7zip zip unzip
  qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev
  libgl1-mesa-dri libglx-mesa0
  xvfb xauth libx11-dev libxtst-dev
  libreoffice-writer-nogui poppler-utils
)
# Further packages a caller needs (the fuzz script's compiler).
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
