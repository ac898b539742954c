#!/usr/bin/env bash
# The man pages render without a warning from man, and name every option and command the tools'
# --help lists, so a page that falls behind its program fails here.
#   check-man-pages.sh MAN_DIR BIN_DIR SOURCE_DIR
set -uo pipefail
man_dir=$1 bin_dir=$2 source_dir=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in plexa-shell plexa-busd; do
  page="$man_dir/man1/$tool.1"
  source="$source_dir/man/$tool.1.scd"
  [[ -s $page ]] || { fail "$page was not built"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings on $tool.1:"$'\n'"$warnings"
  grep -q "^\\.TH \"\\?$tool\"\\? \"\\?1\"\\?" "$page" || fail "$tool.1 has no .TH $tool 1 line"

  help=$("$bin_dir/$tool" --help) || { fail "$tool --help failed"; continue; }
  options=$(sed -n 's/^  \(-[^ ]*\).*/\1/p' <<<"$help" | tr ',' '\n' | grep -- '^--')
  commands=$(sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help")
  for option in $options; do
    grep -qF -- "*$option*" "$source" || fail "$tool.1 does not describe the option $option"
  done
  for command in $commands; do
    grep -q -- "^\\*$command\\*" "$source" || fail "$tool.1 does not describe the command $command"
    # And the command's own options.
    for option in $("$bin_dir/$tool" "$command" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' |
                      tr ',' '\n' | grep -- '^--' | grep -v -- '^--help$'); do
      grep -qF -- "*$option*" "$source" || fail "$tool.1 does not describe $command $option"
    done
  done
done
[[ $failures -eq 0 ]] && echo "man pages: ok"
exit $((failures > 0))
