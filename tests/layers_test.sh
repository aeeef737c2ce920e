#!/usr/bin/env bash
# The layers of src/, kept: a folder includes only from itself and the folders below it,
# and only the terminal's folder includes curses. Prints each include that breaks a rule
# (FILE:LINE: what) and fails when there is any.
#
#   tests/layers_test.sh src
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_DIR}

# What each folder may include from, itself included (docs/architecture.md).
declare -A allowed=(
  [base]="base"
  [machine]="base machine"
  [files]="base machine files"
  [screen]="base screen"
  [command]="base machine files screen command"
  [terminal]="base machine files screen command terminal"
  [web]="base machine files screen command runner assembler web"
  [cli]="base cli"
  [runner]="base machine files cli assembler runner"
  [assembler]="base machine files cli assembler"
)

faults=0
while IFS= read -r file; do
  relative=${file#"$src"/}
  folder=${relative%%/*}
  if [ "$folder" = "$relative" ] || [ -z "${allowed[$folder]+set}" ]; then
    echo "$relative: a file outside the folders of the layers"
    faults=$((faults + 1))
    continue
  fi
  while IFS=: read -r line text; do
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]]; then
      from=${BASH_REMATCH[1]}
      if [[ " ${allowed[$folder]} " != *" $from "* ]]; then
        echo "$relative:$line: $folder includes from $from: ${text#*include}"
        faults=$((faults + 1))
      fi
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(n?curses|term)\.h\> ]]; then
      if [ "$folder" != terminal ]; then
        echo "$relative:$line: curses outside the terminal's folder: ${text#*include}"
        faults=$((faults + 1))
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cc' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "layers kept: every include runs down"
