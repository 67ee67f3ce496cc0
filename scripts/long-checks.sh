#!/usr/bin/env bash
# The long checks whole: every test labelled "long" with VQ_LONG=1, in the
# sanitizer test build test.sh makes (built here when missing), and those of
# them that are thread stress tests under ThreadSanitizer too. test.sh runs
# the same tests in their short form. Prints the stage times at the end.
# usage: scripts/long-checks.sh [extra ctest arguments, e.g. -R name]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac
source scripts/deps.sh
source scripts/stages.sh
vq_install_deps
jobs="$(vq_jobs)"
export VQ_LONG=1
trap vq_stage_report EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitizers/lsan.supp}"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVQ_SANITIZE=ON >/dev/null
vq_stage "sanitizer build" cmake --build build/asan -j "$jobs"
export VQ_KIT_CACHE="$PWD/build/asan/kit-cache"
vq_seed_costs build/asan
vq_stage "long checks, whole" vq_ctest build/asan -L long -j "$jobs" --output-on-failure --timeout 1800 "$@"

# The long stress tests under ThreadSanitizer, as test.sh runs the stress tests.
mapfile -t stress < <(find . -path ./build -prune -o -name '*StressTest.cpp' -print | xargs -r -n1 basename | sed 's/\.cpp$//' | sort)
if [ ${#stress[@]} -gt 0 ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVQ_TSAN=ON >/dev/null
  vq_stage "thread sanitizer build" cmake --build build/tsan -j "$jobs" --target "${stress[@]}"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/sanitizers/tsan.supp" \
    vq_stage "long stress checks, thread sanitizer" vq_ctest build/tsan -L stress -L long -j "$jobs" \
    --output-on-failure --timeout 1800 --no-tests=ignore "$@"
fi
