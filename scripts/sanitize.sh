#!/usr/bin/env bash
# Builds the sanitizer twins of the unit tests (our code under AddressSanitizer and
# UndefinedBehaviourSanitizer, leaks included, linked against the release build's JUCE library)
# in build/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-dependencies.sh

export CCACHE_SLOPPINESS=time_macros
# Paths below the checkout are hashed relative to it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs="${QUENZ_JOBS:-$(nproc)}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENZ_SANITIZE=ON
cmake --build build --parallel "$jobs" --target quenz_sanitized_tests
# The plug-in modules are not among them: a host process would need the sanitizer runtime preloaded.
# The editor's window tests need an X display: a virtual one when there is none.
source ./scripts/xvfb.sh
start_virtual_display
ctest --test-dir build --output-on-failure --parallel "$jobs" --tests-regex "_sanitized" --timeout 900
