#pragma once

// What the platform layer's library exports. A shared build hides every other
// symbol; a static build (PLATFORM_STATIC_DEFINE, which CMake and pkg-config
// set for the library and the programs that use it) marks nothing.
#ifdef PLATFORM_STATIC_DEFINE
#define PLATFORM_EXPORT
#else
#define PLATFORM_EXPORT __attribute__((visibility("default")))
#endif

// Internals the project's own tests and benchmarks reach: exported only from
// builds that have tests or benchmarks (PLATFORM_EXPORT_TEST_INTERNALS, set
// while the library is compiled), hidden from any other.
#ifdef PLATFORM_EXPORT_TEST_INTERNALS
#define PLATFORM_TEST_EXPORT PLATFORM_EXPORT
#else
#define PLATFORM_TEST_EXPORT
#endif
