#!/usr/bin/env bash
# Builds the tool and starts it; with no box attached it runs on the built-in
# box simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target zevir2 zevir2-cli -j2

box_attached() {
  grep -qsi 'HID_ID=0003:00000416:0000FE01' /sys/class/hidraw/*/device/uevent
}

if box_attached; then
  exec build/release/zevir2 "$@"
else
  echo "No box attached: starting with the box simulator."
  exec build/release/zevir2 --simulate "$@"
fi
