// The row kernels of the flattened image and its reduced copies: every form
// against the plain one over random rows of every length up to a few vector
// steps past a tile's row, with nothing written past the row.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/bitmap/bgr_rows.h"

namespace paint {
namespace {

constexpr int forms = 3, longest = 70;
constexpr uint8_t guard = 0xA5;

uint64_t fnv1a(const uint8_t* p, size_t n, uint64_t h) {
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// Runs the form into a guarded buffer; the 3n bytes it wrote, or nothing when
// the processor lacks the form. Fails when a byte past them changed.
template <typename run_form>
std::vector<uint8_t> written(int n, run_form run, bool& ran) {
  std::vector<uint8_t> out(3 * size_t(n) + 64, guard);
  ran = run(out.data());
  for (size_t i = 3 * size_t(n); i < out.size(); i++) EXPECT_EQ(out[i], guard) << "past the row at " << i;
  out.resize(3 * size_t(n));
  return out;
}

TEST(BgrRows, EveryFormPacksAndReducesAsThePlainOne) {
  std::mt19937 rng(7031);
  uint64_t pack_sum = 1469598103934665603ull, reduce_sum = pack_sum;
  for (int round = 0; round < 20; round++) {
    for (int n = 0; n <= longest; n++) {
      // Rows start anywhere in a buffer, as image rows do at any column.
      const int skew = int(rng() % 5);
      const auto in = random_bytes(rng, 4 * size_t(n) + 8), a = random_bytes(rng, 6 * size_t(n) + 8),
                 b = random_bytes(rng, 6 * size_t(n) + 8);
      bool ran = false;
      const auto want_pack =
          written(n, [&](uint8_t* out) { return pack_bgr_row_in_form(0, out, in.data() + skew, n); }, ran);
      const auto want_reduce = written(
          n, [&](uint8_t* out) { return reduce_bgr_rows_in_form(0, out, a.data() + skew, b.data() + skew, n); }, ran);
      pack_sum = fnv1a(want_pack.data(), want_pack.size(), pack_sum);
      reduce_sum = fnv1a(want_reduce.data(), want_reduce.size(), reduce_sum);
      for (int form = 1; form < forms; form++) {
        const auto pack =
            written(n, [&](uint8_t* out) { return pack_bgr_row_in_form(form, out, in.data() + skew, n); }, ran);
        if (ran) {
          ASSERT_EQ(pack, want_pack) << "pack, form " << form << ", " << n << " pixels";
        }
        const auto reduce = written(
            n, [&](uint8_t* out) { return reduce_bgr_rows_in_form(form, out, a.data() + skew, b.data() + skew, n); },
            ran);
        if (ran) {
          ASSERT_EQ(reduce, want_reduce) << "reduce, form " << form << ", " << n << " pixels";
        }
      }
      // What the program calls is one of the forms.
      const auto pack = written(n, [&](uint8_t* out) { pack_bgr_row(out, in.data() + skew, n); return true; }, ran);
      ASSERT_EQ(pack, want_pack) << n;
      const auto reduce = written(
          n, [&](uint8_t* out) { reduce_bgr_rows(out, a.data() + skew, b.data() + skew, n); return true; }, ran);
      ASSERT_EQ(reduce, want_reduce) << n;
    }
  }
  EXPECT_EQ(pack_sum, 8894499590163451349ull);
  EXPECT_EQ(reduce_sum, 12796104557684405389ull);
}

// The plain forms by their formulas, on pixels where the rounding shows.
TEST(BgrRows, PlainFormsDropAlphaAndTakeTheMeanRoundedDown) {
  const uint8_t in[8] = {1, 2, 3, 200, 4, 5, 6, 7};
  uint8_t out[6];
  pack_bgr_row_in_form(0, out, in, 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  const uint8_t a[6] = {0, 255, 10, 1, 255, 11}, b[6] = {0, 255, 10, 2, 254, 12};
  reduce_bgr_rows_in_form(0, out, a, b, 1);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0, 254, 10}));
}

}  // namespace
}  // namespace paint
