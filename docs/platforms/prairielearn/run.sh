#!/usr/bin/env bash
# PrairieLearn's external grader runs this, in the image of Dockerfile, for each
# submission: the student's files are in /grade/student, the question's tests/ folder
# (this script and sum.cases) in /grade/tests, and the grade goes to
# /grade/results/results.json.
#
# GRADE_ROOT stands for /grade, so that the recipe can be tried in any folder.
set -uo pipefail
root=${GRADE_ROOT:-/grade}
mkdir -p "$root/results"
results=$root/results/results.json

veldan-run --check "$root/tests/sum.cases" --format prairielearn -- "$root/student" > "$results.new"
status=$?
# 0 and 1 are grades; a submission that cannot be graded is "gradable": false, so the
# student's attempt is not spent. Anything else is a fault of the grader itself.
if [ "$status" -le 1 ]; then
  mv "$results.new" "$results"
else
  rm -f "$results.new"
  printf '{"gradable": false, "format_errors": ["%s"]}\n' \
    "The grader could not grade this submission: tell your teacher." > "$results"
fi
