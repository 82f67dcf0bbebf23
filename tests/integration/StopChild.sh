# Sourced by the test scripts. stop_child PID: SIGTERM to the script's background child PID, only while the shell
# still counts it among its running jobs: a child that has ended was reaped at once, and under a full test run
# its number belongs to another process (a thread of another test's service, say) within seconds.
stop_child() {
  local running
  running=" $(jobs -rp | tr '\n' ' ') "
  [[ -n "$1" && "$running" == *" $1 "* ]] && kill "$1" 2>/dev/null
  return 0
}
