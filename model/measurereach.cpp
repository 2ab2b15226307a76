// The reach of a piece's measures (see measurereach.h).
#include "model/measurereach.h"

#include <algorithm>

MCTime LastTickOf(const MCTime& from, int64_t ticks, int ppq) {
    MCTime last = from;
    if (ppq > 0)
        last += MCTime(static_cast<float>(static_cast<double>(std::max<int64_t>(ticks - 1, 0)) / ppq));
    return last;
}
