#!/usr/bin/env bash
# The layers of src/, kept: a folder includes only from itself and the folders below it,
# only the terminal's folder includes curses, and nothing outside machine/ (in src/ or in
# the other folders named, such as tests/) uses the core's private helpers, those of a
# namespace *_detail in machine/. Prints each line that breaks a rule (FILE:LINE: what)
# and fails when there is any.
#
#   tests/layers_test.sh src [tests bench ...]
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_DIR [OTHER_DIR...]}
shift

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

# The core's private namespaces, and every use of one outside machine/.
mapfile -t private < <(grep -ho 'namespace [A-Za-z_]*_detail\b' "$src"/machine/* |
                       awk '{print $2}' | sort -u)
if [ ${#private[@]} -gt 0 ]; then
  pattern=$(IFS='|'; echo "\\b(${private[*]})::|namespace[[:space:]]+(${private[*]})\\b")
  while IFS= read -r hit; do
    echo "$hit: a private helper of the core outside machine/"
    faults=$((faults + 1))
  done < <(find "$src" "$@" -path "$src/machine" -prune -o -path '*/node_modules' -prune -o \
             -type f \( -name '*.h' -o -name '*.cc' \) -print | sort |
           xargs -r grep -nE "$pattern" || true)
fi

if [ "$faults" -gt 0 ]; then
  echo "$faults line(s) against the layers"
  exit 1
fi
echo "layers kept: every include runs down, and the core's private helpers stay in machine/"
