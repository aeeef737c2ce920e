#!/usr/bin/env bash
# Installs the Debian packages that VELDAN needs, when any is missing. As root it installs
# them; otherwise it prints the one command that would.
#
#   ./setup.sh          what building and running the simulator needs
#   ./setup.sh --test   and what the tests, the benchmarks and the fuzzers need
set -euo pipefail

packages=(g++ cmake ninja-build pkgconf libncurses-dev)
test_packages=(libgtest-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: ./setup.sh [--test]" >&2; exit 2 ;;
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
