// Pseudo-random numbers for brushes, particles and scripts.
//
// Two uniform generators, each with its own state per thread (the pool's
// threads draw too, and must not race on one state). Their sequences are only
// required to be uniform and repeatable from a seed; a thread starts from the
// seeds in the test hooks (1 by default) until it calls srand/srand31.
#pragma once

#include <cstdint>

namespace paint {

// 0 … 32767. Inside namespace paint this hides the C library's rand, whose
// range here is 0 … 2^31 − 1.
int rand();
void srand(unsigned seed);

constexpr int kRandMax = 32767;

// A seedable generator of 31-bit values (0 … 2^31 − 1).
class c_random31 {
public:
  explicit c_random31(std::uint32_t seed = 1) { seed_with(seed); }
  void seed_with(std::uint32_t seed);
  std::uint32_t next();

private:
  std::uint64_t state_;
};

// The calling thread's 31-bit generator.
std::uint32_t rand31();
void srand31(std::uint32_t seed);

}  // namespace paint
