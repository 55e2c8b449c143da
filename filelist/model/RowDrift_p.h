#pragma once

#include <cstddef>
#include <vector>

namespace platform::detail {

// How far rows may be from the positions they last knew (a count kept by
// the model, `drift`). Rows inserted, removed or moved a few at a time
// (changes on disk applied as they come) leave every later row within that
// many places of its old number, so a row is found by looking there instead
// of numbering every row anew; after a reordering nothing is known until the
// rows are numbered again.
constexpr std::size_t UnknownDrift = std::size_t(-1);
// Looking further than this costs more than numbering the rows anew once in
// a while.
constexpr std::size_t MostDriftLookedAt = 256;

inline void addDrift(std::size_t &drift, std::size_t shiftedBy)
{
    if (drift != UnknownDrift)
        drift += shiftedBy;
}

// The position of `row` in `rows` within `drift` of `number`, the position it
// last knew; -1 when it is not found there.
template <class Row>
std::ptrdiff_t lookNear(const std::vector<Row *> &rows, const Row *row, std::size_t number, std::size_t drift)
{
    if (drift > MostDriftLookedAt)
        return -1;
    const std::size_t n = rows.size();
    for (std::size_t k = 1; k <= drift; ++k) {
        if (number + k < n && rows[number + k] == row)
            return std::ptrdiff_t(number + k);
        if (k <= number && number - k < n && rows[number - k] == row)
            return std::ptrdiff_t(number - k);
    }
    return -1;
}

} // namespace platform::detail
