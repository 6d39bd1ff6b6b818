// The millisecond clock.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock, wrapping at 2^32: compare times only by
// unsigned difference (now - then). The test hooks' clock replaces it.
std::uint32_t timeGetTime();
