// Minimum, maximum and swap helpers, by value, with the exact operand rules
// the callers depend on (which operand a NaN or a tie returns).
#pragma once

#include <cstdint>

namespace paint {

// Integers: a < b ? a : b and b < a ? a : b.
template <class T>
inline T min(T a, T b) { return a < b ? a : b; }
template <class T>
inline T max(T a, T b) { return b < a ? a : b; }

// Doubles: with a NaN operand min returns the first, max the second.
template <>
inline double min<double>(double a, double b) { return a >= b ? b : a; }
template <>
inline double max<double>(double a, double b) { return a > b ? a : b; }

// The value whose low byte is larger; on equal low bytes the second.
inline int max_uchar(int a, int b) {
  return static_cast<std::uint8_t>(a) > static_cast<std::uint8_t>(b) ? a : b;
}

// The lower and the higher address.
inline unsigned char* min_ptr(unsigned char* a, unsigned char* b) { return a < b ? a : b; }
inline unsigned char* max_uchar_ptr(unsigned char* a, unsigned char* b) { return a > b ? a : b; }

inline void swap_int(int& a, int& b) {
  int t = a;
  a = b;
  b = t;
}

}  // namespace paint
