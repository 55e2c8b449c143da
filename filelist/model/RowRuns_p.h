#pragma once

#include <cstddef>

namespace platform::detail {

// Rows are removed in runs of neighbours, from the last run up, so that the
// positions of the runs before stay true while the later ones go, and the
// views hear of each run once. `rows` holds (position, row) pairs sorted by
// position without repeats; this gives the index of the first pair of the
// run that ends with rows[end - 1].
template <class Rows>
std::size_t firstOfRun(const Rows &rows, std::size_t end)
{
    std::size_t first = end - 1;
    while (first > 0 && rows[first - 1].first == rows[first].first - 1)
        --first;
    return first;
}

} // namespace platform::detail
