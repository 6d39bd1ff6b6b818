/*
 * Sets the starting SIMD level from a probe of the processor.
 */
#include "raster/simd_level.h"

#include "platform/core/sse2_probe.h"

namespace paint {

int default_simd_level() { return has_sse2() ? 4 : 0; }

int simd_level = default_simd_level();

}  // namespace paint
