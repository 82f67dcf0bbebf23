#!/usr/bin/env bash
# stop_child ends a running background child, and leaves alone a number that is no longer one of the shell's
# running children (an ended job's, which the system hands out again, or another process's).
set -uo pipefail
source "$(dirname "$0")/StopChild.sh"
sleep 30 & running=$!
(exit 0) & ended=$!
wait "$ended"
# A process outside the shell's jobs stands for whatever took an ended child's number.
sleep 30 & other=$!
disown "$other"
stop_child "$ended"
stop_child "$other"
stop_child ""
kill -0 "$other" 2>/dev/null || { echo "a process that is not a running child was signalled"; exit 1; }
stop_child "$running"
wait "$running" 2>/dev/null
status=$?
kill "$other"
[[ $status -eq 143 ]] || { echo "the running child was not stopped (status $status)"; exit 1; }
echo "running child stopped, others left alone"
