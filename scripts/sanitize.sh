#!/usr/bin/env bash
# Builds the sanitizer twins of the unit tests (our code under AddressSanitizer and
# UndefinedBehaviourSanitizer, leaks included, linked against the release build's JUCE library)
# in build/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-dependencies.sh

# The precompiled headers are hashed by their contents; their time stamps and the definitions
# they were made with need not match for a hit.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths below the checkout are hashed relative to it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs="${QUENZ_JOBS:-$(nproc)}"

start=$SECONDS
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENZ_SANITIZE=ON
cmake --build build --parallel "$jobs" --target quenz_sanitized_tests
echo "=== sanitizer build: $((SECONDS - start)) s"
source ./scripts/test-display.sh
start_test_display "$jobs"
start=$SECONDS
# The plug-in modules are not among them: a host process would need the sanitizer runtime preloaded.
# The screenshot test paints every state of the editor at two sizes, one state after another on
# its display; the code it paints runs in the editor tests' own twins, so it runs in the release
# stage only. The window tests take a display each from the displays' resource file.
ctest --test-dir build --output-on-failure --parallel "$jobs" --tests-regex "_sanitized" \
    --exclude-regex "_sanitized\.Screenshots\." --timeout 900 \
    ${test_display_spec:+--resource-spec-file "$test_display_spec"}
echo "=== sanitizer tests: $((SECONDS - start)) s"
