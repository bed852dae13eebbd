#!/usr/bin/env bash
# Layering: system code (database, hook, control, sweep, setup) reaches the platform only through its
# Win32-shaped API: w95/windows.h and the headers it includes. w95/sim (the simulation's own machinery)
# and the platform's internal headers are for the host side alone: a program's `main.cpp` and the files
# that register a module with the simulation (`host_module.*`, `module_registration.*`).
# Prints every offending include and exits 1 when there is one. Checks the tree it sits in, or the tree
# given as its argument.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

api=("w95/windows.h")
while IFS= read -r h; do api+=("$h"); done < <(sed -n 's/^#include "\(w95\/[^"]*\)".*/\1/p' w95/windows.h)

status=0
while IFS= read -r -d '' file; do
  case "${file##*/}" in
    main.cpp | host_module.* | module_registration.*) continue ;;
  esac
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -n 's/.*#[[:space:]]*include[[:space:]]*[<"]\(w95\/[^">]*\)[">].*/\1/p' <<<"${line#*:}")
    [[ -n $header ]] || continue
    allowed=0
    for a in "${api[@]}"; do [[ $header == "$a" ]] && allowed=1 && break; done
    if ((!allowed)); then
      echo "$file:$number: system code includes $header (only w95/windows.h and its API headers are allowed here)"
      status=1
    fi
  done < <(grep -n '#[[:space:]]*include[[:space:]]*[<"]w95/' "$file" || true)
done < <(find database hook control sweep setup -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)
exit $status
