#pragma once

// What the file-list library exports. A shared build hides every other symbol;
// a static build (FILELIST_STATIC_DEFINE, which CMake and pkg-config set for
// the library and the programs that use it) marks nothing.
#ifdef FILELIST_STATIC_DEFINE
#define FILELIST_EXPORT
#else
#define FILELIST_EXPORT __attribute__((visibility("default")))
#endif

// Internals the project's own tests and benchmarks reach: exported only from
// builds that have tests or benchmarks (FILELIST_EXPORT_TEST_INTERNALS, set
// while the library is compiled), hidden from any other.
#ifdef FILELIST_EXPORT_TEST_INTERNALS
#define FILELIST_TEST_EXPORT FILELIST_EXPORT
#else
#define FILELIST_TEST_EXPORT
#endif
