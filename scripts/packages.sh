#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing:
#   run      building and running the program
#   package  that, and making its Debian package
#   test     that, and building and running every test, sanitizer and fuzz run
# Usage: scripts/packages.sh run|package|test
set -euo pipefail

run=(g++ cmake make pkg-config qt6-base-dev fonts-ipafont-gothic)
# dpkg-shlibdeps works out the package's library dependencies.
package=(dpkg-dev)
# clang and its sanitizer runtimes build the libFuzzer targets; desktop-file-validate checks the
# package's menu entry; locales gives localedef the sources of the decimal-comma locale that a
# number test runs in.
test=(googletest libgtest-dev clang libclang-rt-14-dev desktop-file-utils locales)

case "${1:-}" in
  run) packages=("${run[@]}") ;;
  package) packages=("${run[@]}" "${package[@]}") ;;
  test) packages=("${run[@]}" "${package[@]}" "${test[@]}") ;;
  *) echo "usage: $0 run|package|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
