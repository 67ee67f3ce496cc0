#!/usr/bin/env bash
# Installs what is missing, builds the release programs and a test build with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the thread stress tests
# under ThreadSanitizer, then every test through CTest, the crash-report tests
# once more against the release programs, and the game in a real window under
# a virtual X display. The long checks run in their short form here (label
# "long"; scripts/long-checks.sh runs them whole). At the end, even on a
# failure, it prints each stage's wall time and the ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
source scripts/stages.sh
vq_install_deps
jobs="$(vq_jobs)"
unset VQ_LONG
trap vq_stage_report EXIT

# The release programs, so build/bin holds what the tests and users run.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_TESTS=OFF -DVQ_BENCH=ON >/dev/null
vq_stage "release build" cmake --build build -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks that SDL2 and the system libraries it loads make are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitizers/lsan.supp}"

# Thread stress tests under ThreadSanitizer.
mapfile -t stress < <(find . -path ./build -prune -o -name '*StressTest.cpp' -print | xargs -r -n1 basename | sed 's/\.cpp$//' | sort)
if [ ${#stress[@]} -gt 0 ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVQ_TSAN=ON >/dev/null
  vq_stage "thread sanitizer build" cmake --build build/tsan -j "$jobs" --target "${stress[@]}"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/sanitizers/tsan.supp" \
    vq_stage "thread sanitizer tests" vq_ctest build/tsan -L stress -j "$jobs" --output-on-failure
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVQ_SANITIZE=ON >/dev/null
vq_stage "sanitizer build" cmake --build build/asan -j "$jobs"
# The sample kits come from the build's kit cache, for the test scripts' own
# makes as well as for the test programs (CTest hands those the same folder).
export VQ_KIT_CACHE="$PWD/build/asan/kit-cache"
vq_seed_costs build/asan
vq_stage "sanitizer tests" vq_ctest build/asan -j "$jobs" -LE window --output-on-failure --timeout 600

# The crash reports of what players run: the crash-report tests against the
# optimised programs of build/bin.
VQ_PROGRAM_DIR="$PWD/build/bin" vq_stage "crash reports, release programs" vq_ctest build/asan -L crash -j "$jobs" \
  --output-on-failure --timeout 600

# The game as a player meets it: the optimised programs in a real X window.
vq_stage "real window" tests/window/RealWindowCheck.sh "$PWD/build/bin"
# A new user's drive there, from the title to a drop worn and the close, and
# the other roads by real input. Each road has an X server of its own, so
# three run side by side.
VQ_PROGRAM_DIR="$PWD/build/bin" vq_stage "new user's drive" vq_ctest build/asan -L window -j 3 --output-on-failure --timeout 900
