# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; programs and
# tests run through qemu-user. Only the core, vorn-batch and the core tests build here
# (no Qt): configure with -DVORN_WITH_UI=OFF -DVORN_BUILD_BENCH=OFF, as
# scripts/cross-test.sh does. Header-only CLI11 is taken from the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
