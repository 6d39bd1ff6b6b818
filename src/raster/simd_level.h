// The SIMD-level tool parameter (id 30600, integer 0 … 10): the SSE2 form of the
// normal blend kernel runs only when it is greater than 3. The tool-parameter
// registry registers this variable under its id and reads and writes it with
// the settings; the kernels read it at the moment they run.
#pragma once

namespace paint {

inline constexpr int simd_level_param_id = 30600;

// Default 4 when the processor has SSE2, else 0.
extern int simd_level;

int default_simd_level();

}  // namespace paint
