#!/usr/bin/env bash
# Gradescope runs this once, as root, while it builds the autograder's image (Ubuntu):
# it installs what building veldan-run needs, builds veldan-run from the sources of
# VELDAN in the zip (veldan/), and puts it in /autograder/bin.
#
# AUTOGRADER_ROOT stands for /autograder, so that the recipe can be tried in any folder.
set -euo pipefail
root=${AUTOGRADER_ROOT:-/autograder}
here=$(cd "$(dirname "$0")" && pwd)

packages=(g++ cmake ninja-build pkgconf libncurses-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$here/veldan" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" --target veldan-run
mkdir -p "$root/bin"
install -m 755 "$here/build/veldan-run" "$root/bin/veldan-run"
