#pragma once

#include <QtGlobal>

namespace platform {

// Where a row's sub-items lie in its model's store of texts: `count` of
// them, from `first` on, in room for `capacity`.
struct SubItemRange
{
    quint32 first = 0;
    quint16 count = 0;
    quint16 capacity = 0;
};

} // namespace platform
