#!/usr/bin/env bash
# Runs libFuzzer targets the way the README shows, from the project root:
#   scripts/fuzz.sh NAME [SECONDS]   one target (600 s by default)
#   scripts/fuzz.sh all SECONDS      every target in turn
# Finds go to build/fuzz-work/NAME, crashes to build/fuzz-work/crash-*;
# fuzz/NAME/corpus is only read. Builds build/libfuzzer first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
  echo "targets: $(targets | tr '\n' ' ')"
}

targets() {
  find fuzz -mindepth 2 -maxdepth 2 -name CMakeLists.txt -printf '%h\n' | sed 's|^fuzz/||' | sort
}

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
  usage
  [ $# -ge 1 ] && { [ "$1" = "--help" ] || [ "$1" = "-h" ]; } && exit 0
  exit 2
fi
name="$1"
seconds="${2:-600}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: SECONDS must be a whole number of 1 or more, not \"$seconds\"" >&2
  exit 2
fi
if [ "$name" = "all" ] && [ $# -ne 2 ]; then
  echo "fuzz.sh: \"all\" needs SECONDS for each target" >&2
  exit 2
fi
if [ "$name" != "all" ] && [ ! -f "fuzz/$name/CMakeLists.txt" ]; then
  echo "fuzz.sh: no target \"$name\" (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi

if [ ! -f build/libfuzzer/build.ninja ]; then
  echo "fuzz.sh: configuring build/libfuzzer" >&2
  CC=clang CXX=clang++ cmake -S . -B build/libfuzzer -G Ninja -DVQ_FUZZ=ON -DVQ_TESTS=OFF >/dev/null
fi
source scripts/deps.sh
if [ "$name" = "all" ]; then
  cmake --build build/libfuzzer -j "$(vq_jobs)" >/dev/null
else
  cmake --build build/libfuzzer -j "$(vq_jobs)" --target "fuzz_$name" >/dev/null
fi

# One target, exactly the README's command; prints its runs and seconds.
run_one() {
  local t="$1" log
  mkdir -p "build/fuzz-work/$t"
  log="build/fuzz-work/$t.log"
  local start=$SECONDS rc=0
  # Absolute folders: the targets that start the game's services change the
  # current folder to their sample data before the fuzzer reads the corpora.
  # The targets on the sample data hold over 2 GB under the sanitizers
  # before their first input, past libFuzzer's default memory limit.
  "build/libfuzzer/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=4096 -artifact_prefix="$PWD/build/fuzz-work/" \
    "$PWD/build/fuzz-work/$t" "$PWD/fuzz/$t/corpus" >"$log" 2>&1 || rc=$?
  local runs
  runs="$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | grep -o '[0-9]*' || true)"
  if [ "$rc" -eq 0 ]; then
    echo "$t: ok, ${runs:-?} runs in $((SECONDS - start)) s"
  else
    echo "$t: exit $rc after $((SECONDS - start)) s; see $log" >&2
    tail -n 5 "$log" >&2
  fi
  return "$rc"
}

if [ "$name" != "all" ]; then
  run_one "$name"
  exit $?
fi
failed=()
for t in $(targets); do
  run_one "$t" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: every target ran $seconds s without a find"
