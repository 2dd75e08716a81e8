#pragma once

// The platform layer's performance tricks, behind one switch: the CMake option
// VORN_PLATFORM_TRICKS (ON by default) defines VORN_PLATFORM_TRICKS to 1 or 0, and a
// build that does not say (the R package compiles the core itself) has them on. Code
// asks only for the macros below, each of which also needs the system to offer what its
// trick relies on. docs/performance.md records what each one gains and costs, and the
// tricks that were measured and dropped.

#ifndef VORN_PLATFORM_TRICKS
#define VORN_PLATFORM_TRICKS 1
#endif

#if VORN_PLATFORM_TRICKS && defined(__linux__)
#include <sys/mman.h>
#endif

// PageMemory in mappings of its own, aligned to 2 MiB and advised for transparent huge
// pages (madvise(2) MADV_HUGEPAGE). Not under AddressSanitizer, which watches the bounds
// of memory from the allocator, not of a mapping.
#if VORN_PLATFORM_TRICKS && defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#define VORN_HUGE_PAGE_MEMORY 1
#endif
