# Stage timing for test.sh and scripts/long-checks.sh: vq_stage NAME command...
# runs a stage and keeps its wall time; vq_ctest DIR args... runs CTest in DIR
# keeping each test's time; vq_stage_report prints both (the ten slowest tests).
# The report reads every line it is given: under pipefail a reader that stops
# early (head) kills the writer with SIGPIPE and fails the whole run.

vq_stage_names=()
vq_stage_secs=()
vq_stage_state=()
vq_stage_junit=()
vq_stage_start=$SECONDS

vq_stage() {
  local name="$1" begin=$SECONDS rc=0
  shift
  vq_stage_names+=("$name")
  vq_stage_secs+=(-1)
  vq_stage_state+=(running)
  local at=$((${#vq_stage_names[@]} - 1))
  "$@" || rc=$?
  vq_stage_secs[$at]=$((SECONDS - begin))
  if [ "$rc" = 0 ]; then vq_stage_state[$at]=ok; else vq_stage_state[$at]="failed ($rc)"; fi
  return "$rc"
}

# CTest's own figures, one JUnit file per run, for the slowest tests.
vq_ctest() {
  local dir="$1"
  shift
  local junit
  junit="$(mktemp "${TMPDIR:-/tmp}/vq-ctest.XXXXXX.xml")"
  vq_stage_junit+=("$junit")
  ctest --test-dir "$dir" --output-junit "$junit" "$@"
}

vq_fmt_secs() {
  printf '%d:%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)) $(($1 % 60))
}

vq_stage_report() {
  local rc=$? i
  {
    echo
    echo "== Stage times (wall clock)"
    for i in "${!vq_stage_names[@]}"; do
      local secs=${vq_stage_secs[$i]}
      [ "$secs" -lt 0 ] && secs=$((SECONDS - vq_stage_start))
      printf '  %-38s %s  %s\n' "${vq_stage_names[$i]}" "$(vq_fmt_secs "$secs")" "${vq_stage_state[$i]}"
    done
    printf '  %-38s %s\n' "all" "$(vq_fmt_secs $((SECONDS - vq_stage_start)))"
    local files=()
    for i in "${vq_stage_junit[@]}"; do [ -s "$i" ] && files+=("$i"); done
    if [ ${#files[@]} -gt 0 ]; then
      echo "== The ten slowest tests"
      cat "${files[@]}" | grep -o '<testcase name="[^"]*"[^>]*time="[0-9.]*"' |
        sed 's/<testcase name="\([^"]*\)".*time="\([0-9.]*\)"/\2 \1/' | sort -rn |
        awk 'NR <= 10 { printf "  %8.1f s  %s\n", $1, $2 }'
    fi
  } >&2
  rm -f "${vq_stage_junit[@]}"
  return "$rc"
}

# A fresh build has no test times yet: the kept ones (tests/ctest-costs.txt)
# let CTest start the costliest tests first instead of last.
vq_seed_costs() {
  local costs="$1/Testing/Temporary/CTestCostData.txt"
  if [ ! -s "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    grep -v '^#' tests/ctest-costs.txt >"$costs"
  fi
}
