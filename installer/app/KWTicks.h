#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock, truncated to 32 bits: take differences as unsigned
// 32-bit numbers and they stay right across the wrap.
uint32_t kw_ticks();
