#!/usr/bin/env bash
# Fuzzes one reader of the engine or the main program with libFuzzer under the address and
# undefined-behaviour sanitizers:
#   scripts/fuzz.sh TARGET [SECONDS]     TARGET: tokens, commands, model_archive, project
#   scripts/fuzz.sh check                every plug-in loads, every seed and regression runs once
# Builds build-fuzz/ with clang (FUZZ_JOBS jobs at once, one per processor unless set),
# starts from the seed corpus Fuzz/corpus/TARGET (the growing corpus is kept in
# build-fuzz/corpus/TARGET) and runs SECONDS (default 600).
# A finding is written to build-fuzz/findings/TARGET/; once fixed, it belongs in
# Fuzz/regressions/TARGET/, where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}"
seconds="${2:-600}"
entries=(tokens commands model_archive project)
case "$target" in tokens|commands|model_archive|project|check) ;; *) echo "unknown target: $target" >&2; exit 2 ;; esac
bash scripts/install-deps.sh clang-16 libclang-rt-16-dev libomp-16-dev llvm-16
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# The sources stamp their builds with __TIMESTAMP__; without this no checkout hits the cache.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
jobs="${FUZZ_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
# -O1 with line tables only: the sanitizers' checks cost the runs more than the lighter
# optimisation does, and the build takes a fraction of the time of -O2 with full debug
# information; the reports still name every source line.
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DZK_FUZZ=ON -DZK_TESTS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
if [ "$target" = check ]; then
  cmake --build build-fuzz -j"$jobs" --target Fuzz_load_plugins "${entries[@]/#/Fuzz_}"
else
  cmake --build build-fuzz -j"$jobs" --target "Fuzz_$target"
fi
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0:${ASAN_OPTIONS:-}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
if [ "$target" = check ]; then
  build-fuzz/bin/Fuzz_load_plugins
  for entry in "${entries[@]}"; do
    # Absolute folders: the targets that run the engine work in a scratch folder of their own.
    inputs=()
    for folder in Fuzz/corpus/"$entry" Fuzz/regressions/"$entry"; do
      [ -d "$folder" ] && inputs+=("$PWD/$folder")
    done
    echo "replaying ${inputs[*]}"
    "build-fuzz/bin/Fuzz_$entry" -runs=0 -timeout=30 -rss_limit_mb=4096 -max_len=16384 "${inputs[@]}"
  done
  exit 0
fi
# Absolute: the targets that run the engine work in a scratch folder of their own.
corpus="$PWD/build-fuzz/corpus/$target"
findings="$PWD/build-fuzz/findings/$target"
mkdir -p "$corpus" "$findings"
cp -n Fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
dict=()
[ -f "Fuzz/$target.dict" ] && dict=(-dict="$PWD/Fuzz/$target.dict")
# The engine's plug-ins are found next to the target.
exec "build-fuzz/bin/Fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
  -max_len=16384 -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"
