#pragma once

// What the platform layer's shared library exports: the classes, functions and
// variables of its installed headers, each marked PLATFORM_EXPORT. The library
// is compiled with hidden visibility, so everything else (private *_p.h
// headers, detail namespaces, helpers of the .cpp files) stays inside it.
// docs/design.md says how a new public class is exported and checked.
#define PLATFORM_EXPORT __attribute__((visibility("default")))
