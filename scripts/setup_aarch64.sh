#!/usr/bin/env bash
# Installs what the aarch64 leg of the tests needs (scripts/test_aarch64.sh): Debian's cross
# compiler and qemu-user with apt-get, and the arm64 sysroot of the cross build
# (cmake/aarch64-linux-gnu.cmake). Debian's arm64 BOINC API, SSL and SLEEF packages do not
# co-install with the amd64 ones through multiarch, so they are downloaded (the arm64
# architecture added to apt for that) and unpacked into a directory of the machine, made once
# and shared by every checkout (default /var/cache/binpop/aarch64-sysroot, or
# BINPOP_AARCH64_SYSROOT).
set -euo pipefail
sysroot="${BINPOP_AARCH64_SYSROOT:-/var/cache/binpop/aarch64-sysroot}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

need=()
for pkg in g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  # Without the recommended binfmt registration: the tests call qemu-aarch64 by name.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}"
fi

pkgs=(libboinc-app-dev libboinc-app7 libboinc7 libssl3 libsleef3 libsleef-dev)
stamp="$sysroot/.packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${pkgs[*]}" ]; then exit 0; fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture to apt (for the aarch64 sysroot)"
  $SUDO dpkg --add-architecture arm64
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
debs="$(mktemp -d)"
trap 'rm -rf "$debs"' EXIT
# apt-get download writes into the working directory, as root (the sandbox user could not).
args=()
for p in "${pkgs[@]}"; do args+=("$p:arm64"); done
if ! (cd "$debs" && apt-get download -qq -o APT::Sandbox::User=root "${args[@]}"); then
  # Lists made before the architecture was added know no arm64 packages.
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  (cd "$debs" && apt-get download -qq -o APT::Sandbox::User=root "${args[@]}")
fi
# Unpacked beside it and renamed into place, so that a build never sees half a sysroot.
$SUDO mkdir -p "$(dirname "$sysroot")"
new="$($SUDO mktemp -d "$sysroot.new.XXXXXX")"
for f in "$debs"/*.deb; do $SUDO dpkg-deb -x "$f" "$new"; done
echo "${pkgs[*]}" | $SUDO tee "$new/.packages" >/dev/null
$SUDO chmod 755 "$new"
$SUDO rm -rf "$sysroot.old"
if [ -e "$sysroot" ]; then $SUDO mv "$sysroot" "$sysroot.old"; fi
$SUDO mv "$new" "$sysroot"
$SUDO rm -rf "$sysroot.old"
echo "aarch64 sysroot ready in $sysroot"
