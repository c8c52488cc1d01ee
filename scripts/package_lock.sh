# Sourced by scripts/setup.sh: waiting while something else uses the package system, as a fresh
# machine's automatic upgrades do for a while after boot.
#
# package_lock_holder LOCK...: prints "NAME (process PID)" for a process holding one of the lock
# files, or nothing when none is held. It reads /proc/locks, which lists the fcntl locks dpkg and apt
# take as well as flock locks with the holder's process id, so it needs no extra package.
package_lock_holder() {
  local lock major minor inode pid name
  local -a keys=()
  for lock in "$@"; do
    [ -e "$lock" ] || continue
    read -r major minor inode < <(stat -L -c '%Hd %Ld %i' "$lock")
    # /proc/locks names a file by its device's major and minor number in hex and its inode.
    keys+=("$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")")
  done
  ((${#keys[@]})) || return 0
  # Fields: ordinal, kind, ADVISORY, READ/WRITE, pid, device:inode, range. Lines with "->" are
  # processes still waiting for a lock, not holding one.
  pid=$(awk -v keys="${keys[*]}" '
    BEGIN { n = split(keys, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
    $2 != "->" && ($6 in wanted) { print $5; exit }' /proc/locks)
  [ -n "$pid" ] || return 0
  # A lock taken through an open file description shows no process id.
  if ((pid > 0)) && name=$(cat "/proc/$pid/comm" 2>/dev/null); then
    echo "$name (process $pid)"
  else
    echo "another process"
  fi
}

# wait_for_package_locks SECONDS LOCK...: returns once no process holds any of the lock files. While
# one does, it says once on stdout which process it waits for; when one is still held after SECONDS,
# it says so on stderr and fails.
wait_for_package_locks() {
  local seconds=$1
  shift
  local give_up=$((SECONDS + seconds)) holder said=""
  local limit="$seconds seconds"
  ((seconds % 60 == 0 && seconds >= 60)) && limit="$((seconds / 60)) minutes"
  while holder=$(package_lock_holder "$@") && [ -n "$holder" ]; do
    if ((SECONDS >= give_up)); then
      echo "The package lock is still held by $holder after $limit: let it finish, then run scripts/setup.sh again." >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "Waiting up to $limit for $holder to release the package lock."
      said=yes
    fi
    sleep 0.2
  done
}
