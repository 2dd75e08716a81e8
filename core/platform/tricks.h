#pragma once

// The platform layer's performance tricks, behind one switch: the CMake option
// VORN_PLATFORM_TRICKS (ON by default) defines VORN_PLATFORM_TRICKS to 1 or 0, and a
// build that does not say (the R package compiles the core itself) has them on. The code
// asks only for the macros below, each of which also needs the system to offer what the
// trick relies on. docs/performance.md records what each one gains and costs.

#ifndef VORN_PLATFORM_TRICKS
#define VORN_PLATFORM_TRICKS 1
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__)
#include <sys/mman.h>

#include <cstdio>
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#define VORN_HUGE_PAGE_MEMORY 1
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__) && defined(MADV_POPULATE_WRITE)
#define VORN_POPULATE_PAGES 1
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if __GLIBC_PREREQ(2, 33)
#define VORN_HEAP_ON_HUGE_PAGE 1
#endif
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__) && defined(RENAME_EXCHANGE)
#define VORN_EXCHANGE_FILES 1
#endif

#if VORN_PLATFORM_TRICKS
#define VORN_POLL_BEFORE_WAITING 1
#endif
