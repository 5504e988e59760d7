#!/usr/bin/env bash
# Installs what is needed and builds the VST3, VST2 and CLAP plug-ins (and the tests) into build/.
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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"

echo
echo "VST3: $(pwd)/build/source/Quenz_artefacts/Release/VST3/Quenz.vst3"
echo "VST2: $(pwd)/build/source/Quenz_artefacts/Release/VST/Quenz.so"
echo "CLAP: $(pwd)/build/source/clap/Quenz.clap"
