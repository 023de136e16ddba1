#!/usr/bin/env bash
# Installs what is missing, builds the program in build-deb/ and makes the
# Debian package build-deb/namwandel_0.2.3_<arch>.deb; dpkg-shlibdeps works
# out the libraries it depends on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAMWANDEL_TESTS=OFF \
    -DNAMWANDEL_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/namwandel_*.deb
