#!/usr/bin/env bash
# Prints how many cores this process may really use: the CPUs it is allowed to run on, capped by a
# CPU quota on its control group (a container limited to 2 CPUs still sees every core of the host).
set -euo pipefail

cores=$(nproc)
quota="" period=""
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r quota period </sys/fs/cgroup/cpu.max
elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
  quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
fi
if [[ "$quota" =~ ^[0-9]+$ ]] && [ "$period" -gt 0 ]; then
  limit=$(((quota + period - 1) / period))
  [ "$limit" -lt "$cores" ] && cores=$limit
fi
echo "$cores"
