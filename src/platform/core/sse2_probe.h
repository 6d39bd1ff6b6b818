// Whether the processor runs SSE2 instructions, asked once per run.
#pragma once

namespace paint {

// Executes one SSE2 instruction.
void sse2_test();
// Runs the probe: true when sse2_test ran.
bool probe_sse2();
// The probe's answer, computed on first use and kept for the rest of the run.
bool has_sse2();

}  // namespace paint
