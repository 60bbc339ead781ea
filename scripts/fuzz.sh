#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build-fuzz/ (clang, sanitizers) and runs
# each for SECONDS (default 60) on a temporary copy of its seed corpus, a few at a
# time (FUZZ_PARALLEL, default 2). Prints per target its runs, coverage and any
# crash with its reproducer (kept in build-fuzz/findings/), then
# "N targets, M crashes". Not part of the test command.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-2}"
jobs="${FUZZ_JOBS:-3}"
build="$root/build-fuzz"

# Setup: the program's packages, then clang and its sanitizer and fuzzer runtime.
"$root/scripts/setup.sh" clang libclang-rt-14-dev llvm

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCORVENA_FUZZ=ON "${launcher[@]}" >/dev/null
nice cmake --build "$build" --target corvena_fuzz -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}"

run_target() {
  local target="$1"
  mkdir -p "$work/$target/corpus" "$findings/$target"
  cp -r "$root/fuzz/corpus/$target/." "$work/$target/corpus/" 2>/dev/null || true
  (cd "$work/$target" && nice "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 \
     -print_final_stats=1 -artifact_prefix="$findings/$target/" corpus >"$work/$target/log" 2>&1) || true
}

running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

crashes=0
printf '%-20s %12s %8s  %s\n' target runs cov result
for target in "${targets[@]}"; do
  log="$work/$target/log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  [ -n "$runs" ] || runs="$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  reproducer="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)"
  if [ -n "$reproducer" ] || ! grep -q '^Done [0-9]* runs' "$log"; then
    crashes=$((crashes + 1))
    cp "$log" "$findings/$target/last.log"
    printf '%-20s %12s %8s  CRASH %s (log %s)\n' "$target" "${runs:-?}" "${cov:-?}" "${reproducer:-none written}" \
      "$findings/$target/last.log"
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' "$log" | sed 's/^/    /' || true
  else
    printf '%-20s %12s %8s  ok\n' "$target" "${runs:-?}" "${cov:-?}"
  fi
done
echo "${#targets[@]} targets, $crashes crashes"
