#!/usr/bin/env bash
# Builds the windows' tests with ThreadSanitizer in build-tsan and runs them: a conversion started
# from the settings window runs on a thread of its own, and any report the sanitizer makes there
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# GCC 12's ThreadSanitizer knows the memory layout of kernels that spread mmap over at most 28 bits
# of randomness; past that it stops at once with "unexpected memory mapping". Without address
# randomisation there is nothing to spread, so everything that starts a sanitized program (the
# build, which lists the tests, and CTest) runs under setarch -R, which changes nothing outside
# it. Where a sandbox forbids that, root lowers the kernel's setting for the run and puts it back.
fixed=()
rnd=/proc/sys/vm/mmap_rnd_bits
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
elif [ -r "$rnd" ] && [ "$(cat "$rnd")" -gt 28 ]; then
  old=$(cat "$rnd")
  if echo 28 2>/dev/null >"$rnd"; then
    trap 'echo "$old" >"$rnd"' EXIT
  else
    echo "tsan.sh: neither setarch -R nor lowering $rnd is allowed here; the sanitizer may refuse to start" >&2
  fi
fi

flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFOLIMAR_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null

# The first report ends the test's process with a failing status. Qt is not built with the
# sanitizer; the suppressions say what of Qt's is left unchecked, and why.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions='$PWD/scripts/tsan.supp'"
"${fixed[@]}" cmake --build build-tsan -j"$(nproc)" --target gui_tests
QT_QPA_PLATFORM=offscreen "${fixed[@]}" ctest --test-dir build-tsan -L '^window$' --no-tests=error \
  --output-on-failure -j"$(nproc)"
