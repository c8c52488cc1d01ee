# Sourced by scripts and benchmark suites: waiting with a time limit.
# wait_for SECONDS WHAT COMMAND [ARG...]: runs COMMAND every 10 ms until it succeeds. After SECONDS
# it says on stderr what it waited for and fails, so a service that never starts stops the caller.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local give_up=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= give_up)); then
      echo "gave up waiting for $what after $seconds s" >&2
      return 1
    fi
    sleep 0.01
  done
}
