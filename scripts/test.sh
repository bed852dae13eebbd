#!/usr/bin/env bash
# Set-up, build everything, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
