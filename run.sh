#!/usr/bin/env bash
# Installs what is missing, builds the release programs, makes the sample data
# and starts the game through its front end. Arguments are passed to the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
vq_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_TESTS=OFF -DVQ_BENCH=ON >/dev/null
cmake --build build -j "$(vq_jobs)"

if [ -x build/bin/vqdata ]; then
  build/bin/vqdata make build/data
  export VHARUNE2_INSTALL_DIR="$PWD/build/data"
fi

# "./run.sh -- ARGS" hands ARGS on as they stand. Full screen waits for its
# renderer: with no arguments the game starts in a window.
if [ "${1:-}" = "--" ]; then
  shift
elif [ $# -eq 0 ]; then
  set -- -w
fi
exec build/bin/Game "$@"
