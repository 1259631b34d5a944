#pragma once
#include <cstdint>

// The 32-bit millisecond tick counter; it wraps about every 49.7 days.
uint32_t GetTickCount32();
// Milliseconds from start to now, modulo 2^32 (correct across a wrap).
inline uint32_t TickDiff(uint32_t now, uint32_t start)
{
    return now - start;
}
uint32_t TickSince(uint32_t start);
