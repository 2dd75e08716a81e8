# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64 (POSIX threads),
# linked statically so the programs need no DLLs; they run through wine. Only the
# core, vorn-batch and the core tests build here (no Qt): configure with
# -DVORN_WITH_UI=OFF -DVORN_BUILD_BENCH=OFF, as scripts/cross-test.sh does.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
