#!/usr/bin/env bash
# Installs the Debian packages that VELDAN needs, when any is missing. As root it installs
# them; otherwise it prints the one command that would.
#
#   ./setup.sh            what building and running the simulator needs
#   ./setup.sh --package  and what building its Debian package needs (cpack -G DEB)
#   ./setup.sh --test     and what the tests, the benchmarks, the fuzzers and the test of
#                         the package need
set -euo pipefail

packages=(g++ cmake ninja-build pkgconf libncurses-dev)
# dpkg-shlibdeps (in dpkg-dev) finds the package's library dependencies, among the files
# that file(1) tells are binaries.
package_packages=(dpkg-dev file)
test_packages=(libgtest-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev
               "${package_packages[@]}" lintian groff-base)

case "${1:-}" in
  "") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: ./setup.sh [--package | --test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "VELDAN needs these packages: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
