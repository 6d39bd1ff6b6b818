#!/usr/bin/env bash
# The entry points of the Makefile.
#   build.sh run            install what is missing, build (Release) and start kv7
#                           (edition B; EDITION=a or EDITION=grey for the others)
#   build.sh test           install what is missing, build and run every test but the long ones
#                           (and, where clang is installed, compile the fuzz targets)
#   build.sh test-long      the same for the tests labelled "long" (CI does not run them)
#   build.sh check-threads  build and run the thread-checked tree (not part of test:
#                           CI's two-core budget has no room for a third tree)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

./scripts/install-deps.sh

# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder (as CI makes) still hits the cache of an earlier build on this machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

configure() {  # configure <dir> [cmake args...]
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "${generator[@]}" "$@"
  else
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
}

# The thread-checked tree builds only the tests marked THREADS (the pool, the
# compositor's parallel passes, dab rows on the pool, blend libraries called
# from pool tasks); a reported race fails the test.
thread_tests() {
  configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=thread
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"
}

case "${1:-}" in
  run)
    # EDITION=a or grey starts that edition's program folder; edition B by default.
    case "${EDITION:-b}" in
      b) target=kv7 folder=bin ;;
      a) target=kv7_a folder=bin-a ;;
      grey) target=kv7_grey folder=bin-grey ;;
      *) echo "EDITION must be a, b or grey" >&2; exit 2 ;;
    esac
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs" --target "$target"
    exec "./build/$folder/kv7" "${@:2}"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    # Tests labelled "long" run only with test-long.
    ctest --test-dir build --output-on-failure -j "$jobs" -LE long
    # A second, address- and undefined-behaviour-checked tree builds only the
    # tests marked SANITIZE (file readers, codecs, tiles, pixel kernels, the
    # picture and its undo) and the libraries they link: no window tests.
    configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=address,undefined
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    # clang takes some code GCC takes differently (its target pragmas, for
    # one), and only the fuzzing tree builds with it: every fuzz target and the
    # processor sections' test are compiled, so that `make fuzz` cannot break
    # unseen (one target did not show a section form that only the view uses).
    # Where clang is installed; nothing is run. 337 s of step time with an
    # empty compiler cache, 10 s with a warm one (December 2026; README.md).
    if command -v clang++ >/dev/null 2>&1; then
      FUZZ_JOBS="$jobs" ./scripts/fuzz.sh --compile-only
    fi
    ;;
  test-long)
    export QT_QPA_PLATFORM=offscreen
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs" -L long
    ;;
  check-threads)
    export QT_QPA_PLATFORM=offscreen
    thread_tests
    ;;
  *)
    echo "usage: $0 run|test|test-long|check-threads" >&2
    exit 2
    ;;
esac
