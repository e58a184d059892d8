# Cross build for 64-bit ARM Linux (a Raspberry Pi with a 64-bit Debian) with
# Debian's cross compiler (package g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# Where qemu-aarch64 (package qemu-user) is found, ctest runs the tests
# through it. `cpack -G DEB` in the build folder makes an arm64 package.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(QUELMARIS_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${QUELMARIS_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages may also come from a prefix given with CMAKE_PREFIX_PATH (such as
# a GoogleTest built for arm64; scripts/check instead compiles GoogleTest in
# the build, -DQUELMARIS_GOOGLETEST_SOURCE=/usr/src/googletest).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(QUELMARIS_QEMU_AARCH64 qemu-aarch64)
if(QUELMARIS_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELMARIS_QEMU_AARCH64} -L ${QUELMARIS_AARCH64_SYSROOT})
endif()

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
