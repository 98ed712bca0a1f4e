#!/usr/bin/env bash
# Builds the Debian package of the program in build-package/: a Release build installed to
# /usr, without tests, stripped.
#   bash scripts/package.sh      then      sudo apt install ./build-package/folimar_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh package
# Debian's hardening flags, as its own package builds get them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)
ls build-package/folimar_*.deb
