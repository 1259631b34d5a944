/*
 * Provides a wrapping 32-bit millisecond counter taken from the monotonic steady clock.
 */
#include "util/Ticks.h"

#include <chrono>

uint32_t GetTickCount32()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Only the low 32 bits are kept.
    return static_cast<uint32_t>(ms);
}

uint32_t TickSince(uint32_t start)
{
    return TickDiff(GetTickCount32(), start);
}
