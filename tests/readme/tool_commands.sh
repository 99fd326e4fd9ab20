#!/usr/bin/env bash
# Runs the tool's examples in README.md as they are written: the sh block
# after the line "Every example below runs as written", in a folder laid out
# as a checkout is after ./scripts/demo (build/demo/tools/vornelfocus is the
# tool under test, build/demo/captures what its demo writes). The block's
# cd and ./scripts/demo lines are the set-up this stands in for. Every other
# command must end with exit status 0, or with the one its comment names
# ("exit status 3").
#
#   tool_commands.sh README TOOL FOLDER
set -u
readme=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work/build/demo/tools"
ln -s "$tool" "$work/build/demo/tools/vornelfocus"
cd "$work" || exit 1
build/demo/tools/vornelfocus demo --report build/demo/pictures --captures build/demo/captures \
  >/dev/null || { echo "readme: the demo failed" >&2; exit 1; }

block=$(awk '/^Every example below runs as written/ { found = 1; next }
             found && /^```sh$/ { inside = 1; next }
             inside && /^```$/ { exit }
             inside { print }' "$readme")
[ -n "$block" ] || { echo "readme: README.md has no block of the tool's examples" >&2; exit 1; }

# One command a line, continuation lines joined; a line of a comment alone
# belongs to the command before it.
commands=()
comments=()
code=""
comment=""
continued=0
while IFS= read -r line; do
  if [ $continued -eq 0 ] && [[ $line =~ ^[[:space:]]*# ]]; then
    [ ${#comments[@]} -gt 0 ] && comments[-1]+=" $line"
    continue
  fi
  part=${line%%' #'*}
  [ "$part" = "$line" ] || comment+=" ${line#*' #'}"
  part=${part%"${part##*[![:space:]]}"}
  if [[ $part == *'\' ]]; then
    code+="${part%'\'} "
    continued=1
    continue
  fi
  code+=$part
  continued=0
  commands+=("$code")
  comments+=("$comment")
  code=""
  comment=""
done <<<"$block"

failed=0
ran=0
for i in "${!commands[@]}"; do
  command=${commands[$i]}
  case $command in
    cd\ * | ./scripts/demo*) continue ;;
  esac
  expected=0
  if [[ ${comments[$i]} =~ exit\ status\ ([0-9]+) ]]; then
    expected=${BASH_REMATCH[1]}
  fi
  eval "$command" >/dev/null 2>&1
  status=$?
  [[ $command =~ ^[A-Za-z_]+= ]] || ran=$((ran + 1))
  if [ $status -ne "$expected" ]; then
    echo "readme: exit status $status, not $expected: $command" >&2
    failed=1
  fi
done
[ $ran -gt 0 ] || { echo "readme: the block of the tool's examples holds no command" >&2; exit 1; }
[ $failed -eq 0 ] && echo "readme: the $ran commands of the tool's examples run as written"
[ $failed -eq 0 ]
