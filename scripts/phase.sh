# Sourced by the set-up scripts: phase TITLE COMMAND... runs one set-up phase with its output
# appended to the log file named by $log; stderr gets one line per phase and, on failure, the
# log's last lines ($phase_tail_lines, 15 unless set) and its path, and the script exits 1.
phase() {
  local title=$1
  shift
  echo "plexa: $title ..." >&2
  if ! "$@" >>"$log" 2>&1; then
    echo "plexa: $title failed; the last lines of $log:" >&2
    tail -n "${phase_tail_lines:-15}" "$log" | sed 's/^/  /' >&2
    echo "plexa: the whole set-up log is $log" >&2
    exit 1
  fi
}
