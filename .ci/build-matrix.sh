#!/usr/bin/env bash
# Builds VELDAN the ways a user, a developer or a distribution may build it, and fails when
# any build fails or prints a warning:
#
#   g++ and clang++  x  Debug, Release, RelWithDebInfo, MinSizeRel  x  VELDAN_WERROR on and off
#   g++ and clang++ with Debian's hardening flags (dpkg-buildflags), as a package build has them
#
# Each build has the tests and the benchmarks on, so that their code is compiled too, and
# starts from an empty directory build-matrix/NAME/, whose build.log stays for reading.
# It takes about 40 minutes on two busy cores, so it is not part of the test command.
#
#   .ci/build-matrix.sh              every build
#   .ci/build-matrix.sh PATTERN...   only the builds whose name contains one of the patterns,
#                                   e.g. clang  or  release  or  gcc-debian
set -euo pipefail
cd "$(dirname "$0")/.."

root=build-matrix
types=(Debug Release RelWithDebInfo MinSizeRel)
compilers=(gcc:g++ clang:clang++)

selected() {
  [ $# -gt 1 ] || return 0
  local name=$1 pattern
  shift
  for pattern in "$@"; do [[ $name == *"$pattern"* ]] && return 0; done
  return 1
}

# build NAME CXX [ENV=VALUE...] -- [CMAKE ARGS...]: a fresh configure and build; prints one
# line of the summary and returns non-zero on a failure or a warning.
build() {
  local name=$1 cxx=$2
  shift 2
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  local dir=$root/$name log=$root/$name/build.log start=$SECONDS status=ok
  rm -rf "$dir"
  mkdir -p "$dir"
  # The caller's CXXFLAGS and LDFLAGS reach only the builds that name them.
  if ! env -u CXXFLAGS -u LDFLAGS "${env[@]}" \
      cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
            -DVELDAN_TESTS=ON -DVELDAN_BENCH=ON "$@" >"$log" 2>&1 ||
     ! cmake --build "$dir" >>"$log" 2>&1; then
    status="FAILED"
  fi
  local warnings
  warnings=$(grep -ci 'warning' "$log" || true)
  if [ "$warnings" -gt 0 ]; then
    if [ "$status" = ok ]; then status=; else status+=", "; fi
    status+="warnings: $warnings lines of the log"
  fi
  printf '%-28s %4ds  %s\n' "$name" $((SECONDS - start)) "$status"
  [ "$status" = ok ]
}

if ! command -v dpkg-buildflags >/dev/null; then
  echo ".ci/build-matrix.sh needs dpkg-buildflags: sudo apt-get install dpkg-dev" >&2
  exit 2
fi
# The flags of a Debian package build with every hardening feature; like debhelper, the
# preprocessor flags go with the compiler flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
debian_cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
debian_ldflags=$(dpkg-buildflags --get LDFLAGS)

mkdir -p "$root"
failed=0
start=$SECONDS
for compiler in "${compilers[@]}"; do
  tag=${compiler%%:*}
  cxx=${compiler#*:}
  for type in "${types[@]}"; do
    for werror in ON OFF; do
      name=$tag-${type,,}
      [ $werror = OFF ] || name+=-werror
      selected "$name" "$@" || continue
      build "$name" "$cxx" -- -DCMAKE_BUILD_TYPE=$type -DVELDAN_WERROR=$werror || failed=1
    done
  done
  # debhelper configures with the build type None: the optimisation comes from the flags.
  name=$tag-debian
  selected "$name" "$@" || continue
  build "$name" "$cxx" CXXFLAGS="$debian_cxxflags" LDFLAGS="$debian_ldflags" -- \
        -DCMAKE_BUILD_TYPE=None -DVELDAN_WERROR=OFF || failed=1
done
echo "$((SECONDS - start))s in all; logs in $root/NAME/build.log"
[ $failed -eq 0 ] && echo "every build is clean" || echo "some builds failed or warned"
exit $failed
