#!/usr/bin/env bash
# Builds the BoxCode fuzz target with clang++ (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time from a small seed corpus. Exits non-zero only when the build fails or the
# fuzzer finds a crash, a hang or a broken rule; a crashing input is left in the work folder.
# Usage: run-boxcode-fuzz.sh [work folder] (default: a temporary folder)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CXX_FUZZ=${CXX_FUZZ:-$(command -v clang++ || command -v clang++-14)}
SECONDS_TO_RUN=${BOXCODE_FUZZ_SECONDS:-20}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
WORK=${1:-$tmp/work}
mkdir -p "$WORK"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(ccache)
# shellcheck disable=SC2046 # pkg-config prints several flags
"${launcher[@]}" "$CXX_FUZZ" -std=c++20 -g -O1 -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT/core" "$ROOT/core/barcode/BoxCode.cpp" "$ROOT/tests/fuzz/BoxCodeFuzz.cpp" \
  $(pkg-config --cflags --libs Qt6Core) -o "$WORK/boxcode-fuzz"

# Seeds: the shapes a box can carry, so that mutations start from real element strings.
corpus=$tmp/corpus
mkdir -p "$corpus"
GS=$'\x1d'
printf '%s' "(01)06221234567890(17)250600(10)B12" >"$corpus/bracketed"
printf '%s' "(01)06221234567890(11)240101(17)261231(10)LOT-7(21)SN12345" >"$corpus/bracketed-all"
printf '%s' "010622123456789017261231""10ABC${GS}21SER9" >"$corpus/unbracketed"
printf '%s' "01062212345678901115010110X${GS}${GS}17240200""21S" >"$corpus/unbracketed-separators"
printf '%s' "0106221234567890240123" >"$corpus/unknown-ai"
printf '%s' "6221234567890" >"$corpus/ean13"
printf '%s' "  (17)000200 " >"$corpus/spaces"

cd "$WORK"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./boxcode-fuzz -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=1024 -timeout=10 -max_len=512 \
  -print_final_stats=1 "$corpus"
