#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

source ./scripts/test-display.sh

start=$SECONDS
./scripts/build.sh
echo "=== build: $((SECONDS - start)) s"

# The editor's window tests need an X display: virtual ones, one for each job, when there is none.
jobs="${QUENZ_JOBS:-$(nproc)}"
start_test_display "$jobs"

start=$SECONDS
# The sanitizer twins (scripts/sanitize.sh) have their own run.
# The window tests take a display each from the displays' resource file.
ctest --test-dir build --output-on-failure --parallel "$jobs" --exclude-regex "_sanitized" --timeout 600 \
    ${test_display_spec:+--resource-spec-file "$test_display_spec"}
echo "=== tests: $((SECONDS - start)) s"
