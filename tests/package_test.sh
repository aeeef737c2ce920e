#!/usr/bin/env bash
# Builds the Debian package from an optimised build and checks it as a user would get it:
# unpacked with dpkg-deb -x, its file list, its control fields, its programs run from the
# unpacked tree, its man pages rendered by groff without a warning, and lintian.
#
#   tests/package_test.sh SOURCE_DIR WORK_DIR VERSION CXX REFERENCE_VELDAN EXAMPLE...
#
# The build goes to WORK_DIR/build and stays there, so that a second run only rebuilds what
# changed; the package is unpacked into a temporary folder that is removed at the end.
# REFERENCE_VELDAN is the veldan of the tested build: the packaged one must print the same
# help. EXAMPLE... are the names of the example programs.
set -euo pipefail

if [ $# -lt 5 ]; then
  echo "usage: tests/package_test.sh SOURCE_DIR WORK_DIR VERSION CXX REFERENCE_VELDAN EXAMPLE..." >&2
  exit 2
fi
source_dir=$1 work_dir=$2 version=$3 cxx=$4 reference_veldan=$5
shift 5
examples=("$@")
programs=(veldan veldan-asm veldan-run)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

build_dir=$work_dir/build
package_dir=$work_dir/package
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

echo "== building in $build_dir"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DVELDAN_TESTS=OFF -DVELDAN_WERROR=ON >/dev/null
cmake --build "$build_dir"

echo "== cpack -G DEB"
rm -rf "$package_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$package_dir" >/dev/null
deb=$package_dir/veldan_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "FAIL: cpack made no $deb; it made: $(ls "$package_dir")" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$unpacked"

echo "== the file list"
expected=$(
  for p in "${programs[@]}"; do
    echo "usr/bin/$p"
    echo "usr/share/man/man1/$p.1.gz"
  done
  doc=usr/share/doc/veldan
  echo "$doc/README.md"
  echo "$doc/copyright"
  echo "$doc/changelog.gz"
  for f in "$source_dir"/docs/*.md "$source_dir"/docs/*.png; do echo "$doc/docs/${f##*/}"; done
  (cd "$source_dir/docs" && find platforms -type f) | sed "s|^|$doc/docs/|"
  for e in "${examples[@]}"; do
    echo "$doc/examples/$e.vas"
    echo "$doc/examples/$e.cases"
    echo "$doc/examples/$e.OBJ"
  done
  (cd "$source_dir/examples" && find grading exercises -type f) | sed "s|^|$doc/examples/|"
)
actual=$(cd "$unpacked" && find . -type f -o -type l | sed 's|^\./||')
if ! diff <(sort <<<"$expected") <(sort <<<"$actual") >&2; then
  fail "the package's files differ from the expected list (< expected, > in the package)"
fi
for p in "${programs[@]}"; do
  [ -x "$unpacked/usr/bin/$p" ] || fail "usr/bin/$p is not executable"
  file "$unpacked/usr/bin/$p" | grep -q ', stripped' || fail "usr/bin/$p is not stripped"
done
for e in "${examples[@]}"; do
  [ "$(stat -c %s "$unpacked/usr/share/doc/veldan/examples/$e.OBJ" 2>/dev/null)" = 600 ] ||
    fail "examples/$e.OBJ is not a program file of 600 bytes"
done

echo "== the control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veldan ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
depends=$(field Depends)
echo "Depends: $depends"
# The names of the packages it depends on, alternatives included, one a line.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# The libraries come from the binaries: the C and C++ libraries and ncurses at least.
for lib in libc6 libstdc++6 libncursesw6; do
  grep -Fxq "$lib" <<<"$depends_names" || fail "Depends lacks $lib"
done
# Nothing that only builds it: no compiler, build tool or development package.
if grep -Eq '^(g\+\+.*|gcc.*|clang.*|cmake|ninja-build|pkgconf|pkg-config|dpkg-dev|.*-dev)$' <<<"$depends_names"; then
  fail "Depends names a build tool or a development package"
fi

echo "== the unpacked programs"
bin=$unpacked/usr/bin
for p in veldan-run veldan-asm; do
  out=$("$bin/$p" --version) || fail "$p --version exited with status $?"
  [ "$out" = "$p $version" ] || fail "$p --version printed '$out', not '$p $version'"
done
# veldan-run --help names where the package put the documents, beside its bin folder.
"$bin/veldan-run" --help | grep -qxF "$unpacked/usr/share/doc/veldan/docs; the course platforms' recipes:" ||
  fail "veldan-run --help does not name $unpacked/usr/share/doc/veldan/docs"
for doc in runner.md course-platforms.md platforms/gradescope/run_autograder; do
  [ -f "$unpacked/usr/share/doc/veldan/docs/$doc" ] || fail "the package has no docs/$doc"
done
# Every document and example that a man page names is where it says.
for page in "$source_dir"/man/*.1; do
  while read -r named; do
    [ -e "$unpacked$named" ] || fail "${page##*/} names $named, which the package lacks"
  done < <(sed 's/\\-/-/g' "$page" | grep -oE '/usr/share/doc/veldan/[^ ]*' | sort -u)
done
# Help mode needs no terminal: the instruction list on standard output, then the end.
help=$("$bin/veldan" '?' </dev/null) || fail "veldan '?' exited with status $?"
[ "$(wc -l <<<"$help")" = 23 ] || fail "veldan '?' printed $(wc -l <<<"$help") lines, not 23"
grep -q 'VELDAN V2.3' <<<"$(head -n 1 <<<"$help")" || fail "veldan '?' starts '$(head -n 1 <<<"$help")'"
reference=$("$reference_veldan" '?' </dev/null)
[ "$help" = "$reference" ] || fail "veldan '?' of the package differs from that of the tested build"

echo "== the man pages"
# Text as the reader sees it: groff's bold and underline overstrikes taken out.
plain() { sed 's/.\x08//g'; }
for p in "${programs[@]}"; do
  page=$unpacked/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || continue
  if ! warnings=$(zcat "$page" | groff -man -Tutf8 -ww 2>&1 >/dev/null) || [ -n "$warnings" ]; then
    fail "groff -man -Tutf8 -ww on $p.1 warns:"$'\n'"$warnings"
  fi
  text=$(zcat "$page" | groff -man -Tutf8 2>/dev/null | plain)
  for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
    grep -q "^$section\$" <<<"$text" || fail "$p(1) has no $section section"
  done
  # Every option that the program's --help names is in its page.
  if [ "$p" != veldan ]; then
    for option in $("$bin/$p" --help | grep -oE '(^|[ ,[])--?[a-z][a-z-]*' | tr -d ' ,[' | sort -u); do
      grep -qe "$option" <<<"$text" || fail "$p(1) does not mention $option, which $p --help names"
    done
  fi
done
# Every instruction of the help text, by its mnemonic, in the instruction set of veldan(1).
veldan_page=$(zcat "$unpacked/usr/share/man/man1/veldan.1.gz" | groff -man -Tutf8 2>/dev/null | plain)
while read -r mnemonic; do
  grep -q "$mnemonic:" <<<"$veldan_page" || fail "veldan(1) does not list the instruction $mnemonic"
done < <(grep -oE '\([A-Z]{3}( #)?\)' <<<"$help" | tr -d '()')

echo "== lintian"
# Errors fail the test; warnings and the rest are shown.
if ! lintian --fail-on error "$deb" 2> >(grep -v '^running with root privileges' >&2); then
  fail "lintian reports errors"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package $deb passes"
