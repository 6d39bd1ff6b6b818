// The index and control vectors of the hand-written vector forms' permutes:
// lane i's value from a rule f(i), worked out while compiling and aligned for
// one 64-byte load. Nothing here runs on the processor, so it is included
// outside the forms' target sections.
#pragma once

#include <cstdint>

namespace paint {

template <class T, int N>
struct lane_table {
  alignas(64) T v[N];
};

// 32 words (vpermw, vpermt2w) and 16 dwords (vpermd, vpermt2d).
using word_table = lane_table<uint16_t, 32>;
using dword_table = lane_table<uint32_t, 16>;

template <class T, int N, class F>
constexpr lane_table<T, N> make_lane_table(F f) {
  lane_table<T, N> t{};
  for (int i = 0; i < N; ++i) t.v[i] = static_cast<T>(f(i));
  return t;
}
template <class F>
constexpr word_table make_word_table(F f) {
  return make_lane_table<uint16_t, 32>(f);
}
template <class F>
constexpr dword_table make_dword_table(F f) {
  return make_lane_table<uint32_t, 16>(f);
}

}  // namespace paint
