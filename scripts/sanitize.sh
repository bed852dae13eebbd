#!/usr/bin/env bash
# The ASan+UBSan build (clang) with the fuzz targets; runs every test under the sanitizers, then each
# fuzz target for a few seconds over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
bash scripts/setup.sh
if [[ ! -f build-asan/build.ninja ]]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DBV_SANITIZE=ON -DBV_FUZZ=ON -DBV_BENCH=OFF >/dev/null
fi
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
for f in build-asan/bin/fuzz_*; do
  [[ -x $f ]] || continue
  name=${f##*/fuzz_}
  corpus=$(mktemp -d)
  [[ -d fuzz/corpus/$name ]] && cp -r fuzz/corpus/$name/. "$corpus"/
  echo "fuzz: $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 2
  rm -rf "$corpus"
done
