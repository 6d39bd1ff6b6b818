// Raster memory: allocation that reports failure as kv_bad_alloc.
//
// Linux overcommits, so a real failure is rare; the test hooks' alloc_cap
// limits the bytes kept live through these calls so tests can reach the
// failure paths.
#pragma once

#include <cstddef>

namespace paint {

// n bytes aligned to 16, or throws kv_bad_alloc. kv_alloc(0) returns a valid
// pointer that kv_free accepts.
void* kv_alloc(std::size_t n);
// Frees a block of kv_alloc; null is allowed.
void kv_free(void* p) noexcept;
// Bytes currently live through kv_alloc.
std::size_t kv_alloc_live_bytes() noexcept;

}  // namespace paint
