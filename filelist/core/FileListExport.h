#pragma once

// What the file-list shared library exports: the classes, functions and
// variables of its installed headers, each marked FILELIST_EXPORT. The library
// is compiled with hidden visibility, so everything else (private headers such
// as RowSortKeys.h and *_p.h, helpers of the .cpp files) stays inside it.
// docs/design.md says how a new public class is exported and checked.
#define FILELIST_EXPORT __attribute__((visibility("default")))
