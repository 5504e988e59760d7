#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviourSanitizer (leaks included)
# in build-sanitize/ and runs them. Slower than scripts/test.sh: a second full build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-dependencies.sh

export CCACHE_SLOPPINESS=time_macros
# Paths below the checkout are hashed relative to it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs="${QUENZ_JOBS:-$(nproc)}"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENZ_SANITIZE=ON -DQUENZ_BUILD_BENCHMARKS=OFF
# The plug-in modules are left out: a host process would need the sanitizer runtime preloaded.
targets=$(cmake --build build-sanitize --target help | sed -n 's/^\(q[a-z_]*_tests\): .*/\1/p' | grep -v quenz_host_tests)
cmake --build build-sanitize --parallel "$jobs" --target $targets
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" --exclude-regex '^quenz_host_tests' --timeout 900
