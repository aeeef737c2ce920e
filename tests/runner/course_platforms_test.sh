#!/usr/bin/env bash
# The recipes of docs/course-platforms.md, each run end to end in a scratch folder laid
# out as its platform lays it out: Gradescope's setup.sh (which builds veldan-run from
# the sources) and run_autograder, PrairieLearn's run.sh, and the command step of GitHub
# Classroom's workflow. Each on a right, a wrong and a broken submission, with the
# results.json checked against the fields each platform requires (tests/runner/schemas).
#
#   tests/course_platforms_test.sh SOURCE_DIR VELDAN_RUN
set -euo pipefail
source_dir=$(cd "${1:?usage: course_platforms_test.sh SOURCE_DIR VELDAN_RUN}" && pwd)
veldan_run=$(cd "$(dirname "${2:?}")" && pwd)/$(basename "$2")
platforms=$source_dir/docs/platforms
python=/usr/bin/python3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The submissions: right (a source), wrong (a program file), broken (a source that does
# not assemble, beside a stale program file that must not be graded in its place).
right=$source_dir/examples/grading/students/carol.vas
wrong=$source_dir/examples/grading/students/bob.OBJ
submit() {  # FOLDER KIND: empties FOLDER and puts the submission KIND in it
  rm -rf "$1" && mkdir -p "$1"
  case $2 in
    right) cp "$right" "$1/sum.vas" ;;
    wrong) cp "$wrong" "$1/sum.OBJ" ;;
    broken) printf 'loop: INP n\n      LDB n\n      HLT\nn:    DAT 0\n' > "$1/sum.vas"
            cp "$source_dir/examples/grading/students/alice.OBJ" "$1/sum.OBJ" ;;
  esac
}

# Checks the JSON file $1 against the schema $2, then the Python expression $3 over it
# (as `r`).
check_json() {
  "$python" - "$1" "$source_dir/tests/runner/schemas/$2" "$3" <<'EOF' || fail "$1: $3"
import json, sys, jsonschema
with open(sys.argv[1]) as f: r = json.load(f)
with open(sys.argv[2]) as f: jsonschema.validate(r, json.load(f))
if not eval(sys.argv[3]): sys.exit("not so: " + json.dumps(r)[:2000])
EOF
}

echo "== Gradescope: setup.sh builds veldan-run from the sources in the zip"
root=$scratch/gradescope
mkdir -p "$root/source/veldan"
cp "$platforms/gradescope/setup.sh" "$platforms/gradescope/run_autograder" \
   "$source_dir/examples/grading/sum.cases" "$root/source/"
for part in CMakeLists.txt CMakePresets.json README.md src examples man docs packaging; do
  cp -r "$source_dir/$part" "$root/source/veldan/"
done
AUTOGRADER_ROOT=$root "$root/source/setup.sh" >"$scratch/setup.log" 2>&1 ||
  { cat "$scratch/setup.log" >&2; fail "setup.sh"; }
[ -x "$root/bin/veldan-run" ] || fail "setup.sh left no $root/bin/veldan-run"
for kind in right wrong broken; do
  submit "$root/submission" "$kind"
  rm -f "$root/results/results.json"
  AUTOGRADER_ROOT=$root "$root/source/run_autograder" || fail "run_autograder on $kind: $?"
  case $kind in
    right) check_json "$root/results/results.json" gradescope-results.schema.json \
             'r["score"] == 6 and all(t["status"] == "passed" for t in r["tests"])' ;;
    wrong) check_json "$root/results/results.json" gradescope-results.schema.json \
             'r["score"] == 0 and r["tests"][-1]["visibility"] == "hidden" and "55" not in r["tests"][-1]["output"]' ;;
    broken) check_json "$root/results/results.json" gradescope-results.schema.json \
             'r["score"] == 0 and "LDB" in r["output"] and "sum.OBJ: skipped" in r["output"]' ;;
  esac
done

echo "== PrairieLearn: run.sh in the grader's folders"
root=$scratch/prairielearn
mkdir -p "$root/tests" "$scratch/bin"
cp "$platforms/prairielearn/run.sh" "$source_dir/examples/grading/sum.cases" "$root/tests/"
ln -s "$veldan_run" "$scratch/bin/veldan-run"
for kind in right wrong broken; do
  submit "$root/student" "$kind"
  rm -f "$root/results/results.json"
  PATH=$scratch/bin:$PATH GRADE_ROOT=$root "$root/tests/run.sh" || fail "run.sh on $kind: $?"
  case $kind in
    right) check_json "$root/results/results.json" prairielearn-results.schema.json \
             'r["gradable"] and r["score"] == 1' ;;
    wrong) check_json "$root/results/results.json" prairielearn-results.schema.json \
             'r["gradable"] and r["score"] == 0 and len(r["tests"]) == 5' ;;
    broken) check_json "$root/results/results.json" prairielearn-results.schema.json \
             'r["gradable"] is False and any("LDB" in e for e in r["format_errors"])' ;;
  esac
done

echo "== GitHub Classroom: the workflow's command step in a student's repository"
command=$(sed -n 's/^ *command: //p' "$platforms/github-classroom/classroom.yml")
[ -n "$command" ] || fail "no command step in classroom.yml"
repo=$scratch/classroom
for kind in right wrong broken; do
  submit "$repo" "$kind"
  mkdir -p "$repo/.github/workflows"
  cp "$platforms/github-classroom/classroom.yml" "$repo/.github/workflows/"
  cp "$source_dir/examples/grading/sum.cases" "$repo/.github/"
  echo "# Sum until zero" > "$repo/README.md"
  status=0
  out=$(cd "$repo" && PATH=$scratch/bin:$PATH bash -c "$command") || status=$?
  case $kind in
    right) [ "$status" = 0 ] || fail "classroom on right: status $status"$'\n'"$out" ;;
    *) [ "$status" = 1 ] || fail "classroom on $kind: status $status"$'\n'"$out" ;;
  esac
  grep -q '^\./\.github: SKIPPED' <<<"$out" || fail "classroom: .github is not listed"$'\n'"$out"
  # The log is the students': the hidden case's inputs and expected output stay out.
  if grep -q '1 2 3 4 5\|expected output: 55' <<<"$out"; then
    fail "classroom on $kind shows the hidden case"$'\n'"$out"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "every platform's recipe grades as its platform reads it"
