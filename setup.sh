#!/usr/bin/env bash
# Installs the Debian packages that VELDAN needs, when any is missing. As root it installs
# them; otherwise it prints the one command that would.
#
#   ./setup.sh            what building and running the simulator needs
#   ./setup.sh --package  and what building its Debian package needs (cpack -G DEB)
#   ./setup.sh --test     and what the tests, the benchmarks, the fuzzers, the test of the
#                         Debian package and the web page (Emscripten, CodeMirror,
#                         headless Chromium, Node.js) need, with the npm packages of the browser tests in
#                         tests/web/node_modules; and the readers that check veldan-run's
#                         reports (Perl's prove, Python's junitparser and jsonschema)
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build pkgconf libncurses-dev)
# dpkg-shlibdeps (in dpkg-dev) finds the package's library dependencies, among the files
# that file(1) tells are binaries.
package_packages=(dpkg-dev file)
test_packages=(libgtest-dev libbenchmark-dev libvterm-dev nlohmann-json3-dev clang libclang-rt-14-dev
               "${package_packages[@]}" lintian groff-base python3
               emscripten node-acorn libjs-codemirror chromium
               perl python3-junitparser python3-jsonschema)

web=0
case "${1:-}" in
  "") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --test)
    packages+=("${test_packages[@]}")
    web=1
    # Node.js with npm: Debian's, unless a node that brings its own npm is installed
    # already (NodeSource's nodejs package does, and rules out Debian's npm package).
    if ! command -v npm > /dev/null; then packages+=(nodejs npm); fi
    ;;
  *) echo "usage: ./setup.sh [--package | --test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "VELDAN needs these packages: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# The browser tests' npm packages, exactly as tests/web/package-lock.json pins them;
# installed again only when the lock file has changed.
if [ "$web" -eq 1 ]; then
  lock=tests/web/package-lock.json
  stamp=tests/web/node_modules/.installed-package-lock.json
  if ! cmp -s "$lock" "$stamp"; then
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
    cp "$lock" "$stamp"
  fi
fi
