# Cross build of binpop for aarch64 (64-bit Arm Linux) with Debian's cross compiler: the C
# library and the C++ runtime come from the cross packages (/usr/aarch64-linux-gnu), the BOINC,
# SSL and SLEEF libraries from Debian's arm64 packages unpacked into BINPOP_AARCH64_SYSROOT
# (scripts/setup_aarch64.sh makes it; by default /var/cache/binpop/aarch64-sysroot).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT BINPOP_AARCH64_SYSROOT)
  set(BINPOP_AARCH64_SYSROOT /var/cache/binpop/aarch64-sysroot)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BINPOP_AARCH64_SYSROOT)

set(CMAKE_FIND_ROOT_PATH "${BINPOP_AARCH64_SYSROOT}" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The BOINC libraries' own dependencies are found beside them at link time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${BINPOP_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu")
# Test programs of the cross build run under qemu-user with the same libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu
    -E "LD_LIBRARY_PATH=${BINPOP_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu")
