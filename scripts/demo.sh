#!/usr/bin/env bash
# Set-up, build, then the demonstration on the default machine (./machine, created when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build --target bvsim
build/bin/bvsim demo "$@"
