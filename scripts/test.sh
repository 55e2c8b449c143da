#!/bin/sh
# Installs what is missing, builds and runs every test.
#
#   ./scripts/test.sh              the suite, built in build/
#   ./scripts/test.sh --sanitize   the same suite built with AddressSanitizer and
#                                  UndefinedBehaviorSanitizer in build-asan/,
#                                  leaks included: any report fails the run
#   ./scripts/test.sh --thread-sanitize
#                                  the tests that run threads (file listing,
#                                  directory tree, slow and hung mounts,
#                                  torture and churn) built with
#                                  ThreadSanitizer in build-tsan/: any report
#                                  fails the run
set -e
cd "$(dirname "$0")/.."
case "${1:-}" in
    "") sanitize=0 ;;
    --sanitize) sanitize=1 ;;
    --thread-sanitize) sanitize=2 ;;
    *) echo "usage: $0 [--sanitize | --thread-sanitize]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
if [ "$sanitize" -eq 0 ]; then
    ./scripts/build.sh
    cd build
elif [ "$sanitize" -eq 2 ]; then
    flags="-O1 -g -fno-omit-frame-pointer -fsanitize=thread"
    launcher=""
    command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=None -DBROVIA_BUILD_BENCH=OFF \
        -DBROVIA_BUILD_DESIGNER_PLUGIN=OFF -DBROVIA_SHARED_LIBS=OFF $launcher \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    # The tests whose code runs on more than one thread; the rest of the
    # suite is single-threaded and is covered by the other two runs.
    threaded="filelist refresh liveupdates components hungmount slowmount slowlisting lister directorymodel churn torture follower safehosts mainwindow"
    targets=""
    for name in $threaded; do targets="$targets tst_$name"; done
    # shellcheck disable=SC2086 # one word per target
    cmake --build build-tsan --target $targets
    # A report ends the test with a failure status. The suppressions name
    # system libraries only (Qt's own code is not instrumented). The slow-mount
    # tests fork to start the slowfs daemon and fusermount3; the child only
    # sets its parent-death signal and execs, so TSan may let it live.
    TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tests/sanitizer/tsan.supp"
    # Qt's threads run GLib main loops by default, and GLib (not built with
    # ThreadSanitizer, and locking through futexes it cannot see) then frees
    # on one thread what another allocated: reports inside GLib alone. Qt's
    # own event dispatcher takes its place here; the program's code is the
    # same under either.
    QT_NO_GLIB=1
    export TSAN_OPTIONS QT_NO_GLIB
    cd build-tsan
    exec ctest --output-on-failure --timeout 300 -R "^tst_($(echo $threaded | tr ' ' '|'))\$"
else
    # -O1 keeps the build quick and the reports' stacks readable.
    flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
    launcher=""
    command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    # The shared libraries are left out: what they export and how they are
    # packaged is checked by the plain build.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DBROVIA_BUILD_BENCH=OFF -DBROVIA_SHARED_LIBS=OFF $launcher \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build build-asan
    # A report ends the process with a failure status, so the test fails;
    # leaks are checked at every program's end. The suppressions name system
    # libraries only.
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
    cd build-asan
fi
ctest --output-on-failure --timeout 300
