#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

source ./scripts/test-display.sh

start=$SECONDS
./scripts/build.sh
echo "=== build: $((SECONDS - start)) s"

# The editor's window tests need an X display: a virtual one when there is none.
start_test_display

start=$SECONDS
# The sanitizer twins (scripts/sanitize.sh) have their own run.
ctest --test-dir build --output-on-failure --parallel "${QUENZ_JOBS:-$(nproc)}" --exclude-regex "_sanitized" --timeout 600
echo "=== tests: $((SECONDS - start)) s"
