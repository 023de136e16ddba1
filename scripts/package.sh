#!/usr/bin/env bash
# Installs what is missing, builds the program in build-deb/ and makes the
# Debian package build-deb/namwandel_<version>_<arch>.deb, the version being
# the one of project() in CMakeLists.txt; dpkg-shlibdeps works out the
# libraries it depends on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAMWANDEL_TESTS=OFF \
    -DNAMWANDEL_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
# The package's name as CPack gives it, from the version the build was configured with.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-deb/CPackConfig.cmake)
deb="build-deb/namwandel_${version}_$(dpkg --print-architecture).deb"
[ -n "$version" ] && [ -f "$deb" ] || { echo "package.sh: no package $deb" >&2; exit 1; }
echo "$deb"
