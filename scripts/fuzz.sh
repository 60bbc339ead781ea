#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build-fuzz/ (clang, sanitizers) and runs
# each for SECONDS (default 60) on a temporary copy of its seed corpus and its
# reproducers, a few at a time (FUZZ_PARALLEL, default 2). Prints per target its
# runs, coverage and any crash with its reproducer (kept in build-fuzz/findings/),
# then "N targets, M crashes". Not part of the test command; the test suite replays
# the seeds and reproducers (test fuzz_replay). A reproducer of a fault once mended
# goes to fuzz/reproducers/<target>/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-2}"
jobs="${FUZZ_JOBS:-3}"
build="$root/build-fuzz"

# The longest input of each target: just above the limits its reader holds, so that
# the fuzzer reaches them.
declare -A max_len=(
  # The largest seed whole: password.mdb, 26 pages of 4 KiB.
  [fuzz_access]=$((128 * 1024))
  # The lookup receives at most 2048 octets of a reply.
  [fuzz_dns_answer]=2048
  # 32768 declarations of 9 octets: one more than the 32767 languages the loader keeps.
  [fuzz_language]=$((32768 * 9 + 1024))
  # No limit of its own: several lines of the longest path (4096), the subject and the body.
  [fuzz_message_file]=$((16 * 1024))
  # The selector octet, then more than the 1 MiB the layout reader takes.
  [fuzz_placement]=$((1 + (1 << 20) + 1024))
  # Nesting past the JSON reader's 1024 levels.
  [fuzz_property_bag]=4096
  # A word longer than a 998-octet header line.
  [fuzz_roundtrip]=1024
  # Chunks of 255 octets past the 64 KiB of a line or a reply the connection holds.
  [fuzz_smtp_reply]=$((65 * 1024))
  # No limit of its own: account lines of long fields in bit text, 8 octets a character.
  [fuzz_text_file]=$((16 * 1024))
  # The 23-octet head, then more than the reader's 256 KiB block.
  [fuzz_text_import]=$((23 + 256 * 1024 + 1024))
  # More than the 64 KiB of a line the vCard reader keeps.
  [fuzz_vcard]=$((65 * 1024))
)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
for target in "${targets[@]}"; do
  [ -n "${max_len[$target]:-}" ] || { echo "fuzz.sh: no max_len for $target" >&2; exit 1; }
done

# Setup: the program's packages, then clang and its sanitizer and fuzzer runtime.
"$root/scripts/setup.sh" clang libclang-rt-14-dev llvm

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCORVENA_FUZZ=ON "${launcher[@]}" >/dev/null
nice cmake --build "$build" --target corvena_fuzz -j "$jobs"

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
  for seeds in "$root/fuzz/corpus/$target" "$root/fuzz/reproducers/$target"; do
    [ ! -d "$seeds" ] || cp -r "$seeds/." "$work/$target/corpus/"
  done
  (cd "$work/$target" && nice "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 \
     -max_len="${max_len[$target]}" \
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
  # A target that fails on its first inputs has written neither yet.
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  [ -n "$runs" ] || runs="$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)"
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
