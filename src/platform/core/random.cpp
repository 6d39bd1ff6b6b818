#include "platform/core/random.h"

#include "platform/core/test_hooks.h"

namespace paint {

namespace {

struct rand15_state {
  bool seeded = false;
  std::uint32_t state = 1;
};

struct rand31_state {
  bool seeded = false;
  c_random31 gen;
};

thread_local rand15_state t_rand15;
thread_local rand31_state t_rand31;

}  // namespace

int rand() {
  rand15_state& s = t_rand15;
  if (!s.seeded) {
    s.state = test_hooks().rand_seed;
    s.seeded = true;
  }
  // The classic 32-bit linear congruential step; bits 16..30 are the result.
  s.state = s.state * 214013u + 2531011u;
  return static_cast<int>((s.state >> 16) & 0x7FFFu);
}

void srand(unsigned seed) {
  t_rand15.state = seed;
  t_rand15.seeded = true;
}

void c_random31::seed_with(std::uint32_t seed) {
  // splitmix64 over the seed gives a well-mixed, never-zero start.
  state_ = seed + 0x9E3779B97F4A7C15ull;
}

std::uint32_t c_random31::next() {
  // splitmix64: passes the usual uniformity tests and needs one word of state.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z >> 33);
}

std::uint32_t rand31() {
  rand31_state& s = t_rand31;
  if (!s.seeded) {
    s.gen.seed_with(test_hooks().rand31_seed);
    s.seeded = true;
  }
  return s.gen.next();
}

void srand31(std::uint32_t seed) {
  t_rand31.gen.seed_with(seed);
  t_rand31.seeded = true;
}

}  // namespace paint
