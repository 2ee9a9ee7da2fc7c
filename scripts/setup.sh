#!/usr/bin/env bash
# Installs what the build and the tests need and is missing, with apt-get (Debian).
set -euo pipefail
need=()
for pkg in cmake g++ make libboinc-app-dev libsleef-dev googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev boinc-client; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
# The reading script (scripts/read_records.py, docs/records.md) is tested with Debian's Python.
dpkg-query -W -f='${Status}' python3 2>/dev/null | grep -q "install ok installed" || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "installing: ${need[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}"
  # The client package may start a system client of its own (on /var/lib/boinc-client). The
  # tests run their own clients and need none: stop and disable the one this install started.
  case " ${need[*]} " in
    *" boinc-client "*)
      for pid in $(pidof boinc 2>/dev/null || true); do
        if [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = /var/lib/boinc-client ]; then
          echo "stopping the system BOINC client that the package started"
          if [ -d /run/systemd/system ]; then
            $SUDO systemctl stop boinc-client || true
            $SUDO systemctl disable boinc-client || true
          else
            $SUDO invoke-rc.d boinc-client stop || true
            $SUDO update-rc.d boinc-client disable || true
          fi
          break
        fi
      done
      ;;
  esac
fi
# The cross compiler, qemu-user and the arm64 sysroot of the aarch64 leg of the tests.
bash "$(dirname "$0")/setup_aarch64.sh"
