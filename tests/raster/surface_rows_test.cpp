// The row kernels that bring work-surface pixels back to tile pixels: every
// form against the plain one over random rows of every length up to a few
// vector steps past a tile's row, with nothing written past the row and
// nothing read past its last pixel.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/surface/surface_rows.h"

namespace paint {
namespace {

constexpr int longest = 70;
constexpr uint8_t guard = 0xA5;

uint64_t fnv1a(const uint8_t* p, size_t n, uint64_t h) {
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::vector<be_pixel> random_pixels(std::mt19937& rng, size_t n) {
  std::vector<be_pixel> v(n);
  for (auto& p : v)
    p = be_pixel{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint8_t(rng()), uint8_t(rng()),
                 uint8_t(rng()), uint8_t(rng())};
  return v;
}

using row_form = bool (*)(int, uint8_t*, const be_pixel*, int);
using row_kernel = void (*)(uint8_t*, const be_pixel*, int);
struct format_case {
  const char* name;
  int bytes;  // per pixel
  row_form in_form;
  row_kernel chosen;
};
const format_case formats[] = {{"colour", 4, surface_row_to_bgra_in_form, surface_row_to_bgra},
                               {"grey", 2, surface_row_to_grey_in_form, surface_row_to_grey}};

// The bytes the form wrote into a guarded buffer (nothing when the processor
// lacks it); fails when a byte past the row changed.
template <typename run_form>
std::vector<uint8_t> written(size_t size, run_form run, bool& ran) {
  std::vector<uint8_t> out(size + 64, guard);
  ran = run(out.data());
  for (size_t i = size; i < out.size(); i++) EXPECT_EQ(out[i], guard) << "past the row at " << i;
  out.resize(size);
  return out;
}

TEST(SurfaceRows, EveryFormGivesThePlainBytes) {
  for (const format_case& f : formats) {
    SCOPED_TRACE(f.name);
    std::mt19937 rng(4242);
    uint64_t plain_sum = 1469598103934665603ull, vector_sum = plain_sum;
    int vector_rows = 0;
    for (int round = 0; round < 20; round++) {
      for (int n = 0; n <= longest; n++) {
        const int skew = int(rng() % 5);  // rows start at any pixel of the surface
        const auto in = random_pixels(rng, size_t(n) + 8);
        const size_t size = size_t(f.bytes) * size_t(n);
        bool ran = false;
        const auto want = written(size, [&](uint8_t* out) { return f.in_form(0, out, in.data() + skew, n); }, ran);
        for (int i = 0; i < n; i++) {  // the plain form is the high byte of each channel
          const be_pixel& p = in[size_t(skew + i)];
          if (f.bytes == 4) {
            ASSERT_EQ(want[4 * i], p.b >> 8);
            ASSERT_EQ(want[4 * i + 1], p.g >> 8);
            ASSERT_EQ(want[4 * i + 2], p.r >> 8);
            ASSERT_EQ(want[4 * i + 3], p.a >> 8);
          } else {
            ASSERT_EQ(want[2 * i], p.b >> 8);
            ASSERT_EQ(want[2 * i + 1], p.a >> 8);
          }
        }
        plain_sum = fnv1a(want.data(), want.size(), plain_sum);
        const auto got = written(size, [&](uint8_t* out) { return f.in_form(1, out, in.data() + skew, n); }, ran);
        if (ran) {
          ASSERT_EQ(got, want) << n << " pixels";
          vector_sum = fnv1a(got.data(), got.size(), vector_sum);
          ++vector_rows;
        }
        const auto chosen = written(size, [&](uint8_t* out) { f.chosen(out, in.data() + skew, n); return true; }, ran);
        ASSERT_EQ(chosen, want) << n;
      }
    }
    if (vector_rows > 0) {
      EXPECT_EQ(vector_sum, plain_sum);
    }
  }
}

// Rows that end right before a page the process may not touch: the vector
// form reads nothing past the row's last pixel.
TEST(SurfaceRows, TheVectorFormReadsNothingPastTheRow) {
  uint8_t probe[4];
  be_pixel one{};
  if (!surface_row_to_bgra_in_form(1, probe, &one, 1)) {
    GTEST_SKIP() << "no AVX-512 on this processor";
  }
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* block = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  uint8_t* base = static_cast<uint8_t*>(block);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
  std::mt19937 rng(17);
  for (const format_case& f : formats)
    for (int n = 1; n <= 40; n++) {
      const auto in = random_pixels(rng, size_t(n));
      be_pixel* row = reinterpret_cast<be_pixel*>(base + page - sizeof(be_pixel) * size_t(n));
      std::copy(in.begin(), in.end(), row);
      std::vector<uint8_t> got(size_t(f.bytes) * size_t(n)), want(got.size());
      ASSERT_TRUE(f.in_form(1, got.data(), row, n));
      f.in_form(0, want.data(), in.data(), n);
      EXPECT_EQ(got, want) << f.name << ", " << n << " pixels";
    }
  munmap(block, 2 * page);
}

}  // namespace
}  // namespace paint
